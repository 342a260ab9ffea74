#include "support/TextFile.h"

#include "support/Errors.h"
#include "support/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk::TextFile {

std::optional<QString> decode(const QByteArray &bytes, bool keepInitialBom)
{
    QStringDecoder decoder(QStringDecoder::Utf8, keepInitialBom
                               ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                               : QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {

// The units of well-formed UTF-8 (the forms of Unicode's table 3-7) into `out`, which has room
// for one unit a byte; the number written, or -1 at the first byte of no well-formed form. Runs
// of ASCII go sixteen bytes at a time; a text of notes is mostly such runs between a few other
// characters, which Qt's decoder would each leave its fast path for.
qsizetype decodeUtf8(const unsigned char *in, qsizetype n, char16_t *out)
{
    qsizetype i = 0;
    char16_t *o = out;
    auto continuation = [&](qsizetype at) { return at < n && (in[at] & 0xC0) == 0x80; };
    while (i < n) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= n) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            // Widened whole: the units past the run are written over by what follows.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(block, zero));
            const unsigned beyond = unsigned(_mm_movemask_epi8(block));
            if (beyond) {
                const int ascii = __builtin_ctz(beyond);
                i += ascii;
                o += ascii;
                break;
            }
            i += 16;
            o += 16;
        }
#endif
        while (i < n && in[i] < 0x80)
            *o++ = in[i++];
        if (i >= n)
            break;
        const unsigned char lead = in[i];
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (!continuation(i + 1))
                return -1;
            *o++ = char16_t(((lead & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2))
                return -1;
            // Neither overlong (below U+0800) nor a surrogate.
            const unsigned char second = in[i + 1];
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F))
                return -1;
            *o++ = char16_t(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (in[i + 2] & 0x3F));
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return -1;
            // Neither overlong (below U+10000) nor past U+10FFFF.
            const unsigned char second = in[i + 1];
            if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
                return -1;
            const char32_t point = (char32_t(lead & 0x07) << 18) | (char32_t(second & 0x3F) << 12)
                | (char32_t(in[i + 2] & 0x3F) << 6) | char32_t(in[i + 3] & 0x3F);
            *o++ = QChar::highSurrogate(point);
            *o++ = QChar::lowSurrogate(point);
            i += 4;
        } else {
            return -1;
        }
    }
    return o - out;
}

} // namespace

bool decodeInto(const QByteArray &bytes, QString &text)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype n = bytes.size();
    // A mark of byte order opening the text is no part of it.
    if (n >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
        in += 3;
        n -= 3;
    }
    // At most one unit a byte; sixteen more for the ASCII runs written whole.
    text.resize(n + 16);
    const qsizetype units = decodeUtf8(in, n, reinterpret_cast<char16_t *>(text.data()));
    text.truncate(std::max<qsizetype>(units, 0));
    return units >= 0;
}

QByteArray readBytes(const QString &path)
{
    return FileSystem::readFile(path, FileSystem::noteLimit);
}

QString read(const QString &path)
{
    auto text = decode(readBytes(path));
    if (!text)
        throw FileError(path, QStringLiteral("The file isn't valid UTF-8 text."));
    return *text;
}

std::optional<QString> tryRead(const QString &path)
{
    try {
        return decode(readBytes(path));
    } catch (const FileError &) {
        return std::nullopt;
    }
}

void writeBytes(const QString &path, const QByteArray &bytes,
                std::optional<QFileDevice::Permissions> mode, ModeFor modeFor)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(path, file.errorString());
    if (mode && (modeFor == ModeFor::anyFile || !existed) && !file.setPermissions(*mode)) {
        QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(path, reason);
    }
    if (file.write(bytes) != bytes.size()) {
        QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(path, reason);
    }
    if (!file.commit())
        throw FileError(path, file.errorString());
}

void write(const QString &path, const QString &text, std::optional<QFileDevice::Permissions> mode, ModeFor modeFor)
{
    writeBytes(path, text.toUtf8(), mode, modeFor);
}

QFileDevice::Permissions modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw FileError::fromErrno(path, errno);
    static constexpr std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner}, {S_IXUSR, QFileDevice::ExeOwner},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup}, {S_IXGRP, QFileDevice::ExeGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}, {S_IXOTH, QFileDevice::ExeOther},
    };
    QFileDevice::Permissions mode;
    for (const auto &[bit, permission] : bits)
        if (info.st_mode & bit)
            mode |= permission;
    return mode;
}

} // namespace zelk::TextFile
