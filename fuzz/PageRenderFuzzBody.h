#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// The first byte picks a reader's name and a book path, the rest is a page as stored. The one-pass
// rewriter, at every width this processor has, must give exactly what cutting, ending the lines and
// rewriting row by row gives; a name that may take part in a match goes through the renderer too.
// False when the two differ or the one pass gives up.
bool pageRenderOneInput(QByteArrayView data);

} // namespace kvq::fuzz
