/*
 * Converts file-name bytes to QString and back without loss, then asks the file system about such
 * names by their exact bytes. Decoding walks the bytes, takes each well-formed UTF-8 sequence
 * whole and turns every other byte into one escape unit. Encoding reverses this unit by unit, so a
 * name from FolderNamesIn can go to IsRegularFileAt or stat unchanged.
 */
#include "filenamecodec.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at data[i] (Unicode's table 3-7:
// no overlong forms, no encoded surrogates, nothing above U+10FFFF), its code
// point in *codePoint; 0 when the byte there starts none.
int sequenceAt(const unsigned char* data, qsizetype size, qsizetype i, char32_t* codePoint)
{
    const unsigned char lead = data[i];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    // The lead byte fixes the sequence length and the range its first continuation byte may take;
    // 0x80..0xC1 and 0xF5..0xFF start no sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // After 0xE0 the next byte must be at least 0xA0, which excludes overlong forms; after
        // 0xED it must be at most 0x9F, which excludes encoded surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is not valid; its lead byte is escaped and the
    // bytes after it are tried afresh.
    if (i + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char c = data[i + k];
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    *codePoint = value;
    return length;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    // Both callers pass at most U+10FFFF and never a surrogate, so these four cases cover every
    // input.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

QString DecodeFileName(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t codePoint = 0;
        const int length = sequenceAt(data, size, i, &codePoint);
        // Example: a Latin-1 name holding the lone byte 0xE9 before '.' fails the continuation
        // test, so it becomes U+DCE9.
        if (length == 0) {
            out += QChar(char16_t(kEscapeBase + data[i]));
            ++i;
            continue;
        }
        // Code points above U+FFFF need two UTF-16 units.
        if (codePoint >= 0x10000) {
            out += QChar(QChar::highSurrogate(codePoint));
            out += QChar(QChar::lowSurrogate(codePoint));
        } else {
            out += QChar(char16_t(codePoint));
        }
        i += length;
    }
    return out;
}

QByteArray EncodeFileName(QStringView name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            out += char(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool IsRegularFileAt(const QString& path)
{
    struct stat st {};
    // An empty path gives false without a stat call; stat follows links.
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolderAt(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ExistsAt(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0;
}

QStringList FolderNamesIn(const QString& folder)
{
    QStringList names;
    const QByteArray bytes = EncodeFileName(folder);
    // A folder that cannot be opened gives the same empty list as an empty folder.
    DIR* dir = ::opendir(bytes.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // Each entry is checked through its raw byte path, so a link to a folder counts and a name
        // with stray bytes is found as it is on disk.
        if (::stat((bytes + '/' + QByteArray(name.data(), name.size())).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            names << DecodeFileName(name);
    }
    ::closedir(dir);
    // readdir gives no order, so the names are sorted case-sensitively by their UTF-16 units.
    names.sort();
    return names;
}
