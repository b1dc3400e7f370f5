#pragma once

#include <QByteArrayView>

namespace kvq::fuzz {

// Decodes `data` as a JPEG picture. False when the decoder breaks its word: a refused picture
// without a reason, or a picture of a size it should have refused, in another format, or with
// pixels it never wrote.
bool jpegDecoderOneInput(QByteArrayView data);

} // namespace kvq::fuzz
