#pragma once

#include "core/package/Package.h"
#include "core/package/Resources.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace kvq::test {

// A book for the search: its pages (UTF-8 markup, stored as Windows-1251), with the word index the
// builder writes, or without one (a book from an earlier builder), or with index bytes given. A book
// on disk sits behind a shell part of an odd size, as a built book does.
struct SearchBook {
    using Pages = std::vector<std::pair<QString, QString>>;
    enum class Index { Written, None, Given };

    explicit SearchBook(const Pages& pages, Index index = Index::Written, QByteArray givenIndex = {},
                        bool onDisk = true);

    // The index entry the builder writes for these pages.
    static QByteArray indexFor(const Pages& pages);

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Package> package;
    std::unique_ptr<Resources> resources;
};

// A few pages of ordinary Russian prose, with markup the search must see through.
const SearchBook::Pages& russianPages();

} // namespace kvq::test
