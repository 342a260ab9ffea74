// The text of a PDF document: its text layer when it has one, otherwise the text recognised on
// images of its pages (tesseract, Portuguese, English and Spanish). The blocking functions are
// for worker threads; `readLater` runs on the thread pool for the main thread.
#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <optional>

namespace zelk {

struct DocumentText
{
    // Pages recognised at most, from the first.
    static constexpr int pageLimit = 200;
    // Pages are rendered at twice their size in points.
    static constexpr double renderDpi = 144.0;
    // The recognition languages, in order of preference.
    static constexpr const char *languages = "por+eng+spa";

    // The document's text, untrimmed; nothing when the file cannot be opened or no page
    // yields any text. Never throws.
    static std::optional<QString> read(const QString &pdfPath);
    // The text recognised on one page image, lines joined with "\n" (empty when nothing was
    // recognised or the engine could not start). Never throws.
    static QString recognize(const QImage &image);
    // `read` on the thread pool.
    static QFuture<std::optional<QString>> readLater(const QString &pdfPath);
};

} // namespace zelk
