/*
 * Recognises HEIF data by its first bytes and decodes the primary picture through libheif's C API
 * into a QImage that owns its pixels.
 */
#include "views/editor/HeifImage.h"

#include <algorithm>
#include <libheif/heif.h>
#include <memory>

namespace zelk::HeifImage {

bool looksLike(const QByteArray &bytes)
{
    // The cap keeps the length within int for a file of any size: 40 bytes pass 40, five million
    // pass 64.
    return bytes.size() >= 12 &&
           heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()), int(std::min<qsizetype>(bytes.size(), 64))) ==
               heif_filetype_yes_supported;
}

std::optional<QImage> decode(const QByteArray &bytes)
{
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    if (!context)
        return std::nullopt;
    // The context reads straight from the caller's buffer, so `bytes` must stay unchanged until
    // decoding is done.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, &heif_image_handle_release);
    heif_image *rawImage = nullptr;
    // Interleaved RGBA puts four bytes per pixel in a single plane, the layout Format_RGBA8888
    // expects below.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    // Rows may be padded: 100 pixels need 400 bytes, but the stride can be larger, so QImage is
    // given it.
    const uint8_t *data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!data || width <= 0 || height <= 0)
        return std::nullopt;
    // Copied, since the decoded planes go with the heif image.
    return QImage(data, width, height, stride, QImage::Format_RGBA8888).copy();
}

} // namespace zelk::HeifImage
