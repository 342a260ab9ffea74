// HEIC pictures, which Qt's readers do not know: decoded by libheif into a QImage (the primary
// image, its rotation applied). Any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace zelk::HeifImage {

// True when the bytes start like a HEIF file ("ftyp" with a HEIF brand).
bool looksLike(const QByteArray &bytes);
// The primary picture; none when the bytes are no HEIF picture or cannot be decoded.
std::optional<QImage> decode(const QByteArray &bytes);

} // namespace zelk::HeifImage
