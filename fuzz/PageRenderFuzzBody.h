#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// The first byte picks a reader's name and a book path, the rest is a page as stored. Rendering it
// must not crash and must keep the invariants checkRendering judges; false (with what broke on
// stderr) when it does not.
bool pageRenderOneInput(QByteArrayView data);

} // namespace kvq::fuzz
