#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <map>

namespace kvq::builder {

// Where the keys of a settings file or advert block stand, found by the rules the book reads them
// with (see ProfileReader): the first section of a name counts, and in it the first line of a key.
class ProfileLines {
public:
    static ProfileLines fromBytes(QByteArrayView bytes);

    // The line the book takes the key from, or 0 when it finds none.
    int keyLine(QStringView section, QStringView key) const;

private:
    std::map<QString, std::map<QString, int>> m_sections; // folded names
};

} // namespace kvq::builder
