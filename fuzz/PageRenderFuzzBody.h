#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// The first byte picks a reader's name and a book path, the rest is a page as stored. Rendering it
// must not crash.
bool pageRenderOneInput(QByteArrayView data);

} // namespace kvq::fuzz
