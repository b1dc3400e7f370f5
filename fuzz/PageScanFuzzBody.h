#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// A page as an author saved it, read by the edition builder's checks (the HTML5 parser, the scans,
// the encoding inspection). Must not crash, and every finding must name a line of the page; false
// (with what broke on stderr) when one does not.
bool pageScanOneInput(QByteArrayView data);

} // namespace kvq::fuzz
