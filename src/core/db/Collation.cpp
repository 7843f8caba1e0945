#include "core/db/Collation.h"

#include "core/db/Database.h"
#include "core/db/Engine.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

// Case-insensitive comparison for the whole of Unicode, registered as ZFOLD on every connection.
// Plain ASCII is compared in place; anything else goes through Qt's case folding.
int compareFolded(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *bytesA = static_cast<const unsigned char *>(a);
    const auto *bytesB = static_cast<const unsigned char *>(b);
    const int common = std::min(lengthA, lengthB);
    for (int i = 0; i < common; ++i) {
        unsigned char x = bytesA[i];
        unsigned char y = bytesB[i];
        if (x >= 0x80 || y >= 0x80) {
            const QString restA =
                QString::fromUtf8(reinterpret_cast<const char *>(bytesA + i), lengthA - i)
                    .toCaseFolded();
            const QString restB =
                QString::fromUtf8(reinterpret_cast<const char *>(bytesB + i), lengthB - i)
                    .toCaseFolded();
            return restA.compare(restB);
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// The lowest and highest of the characters whose case folding is that of the given one (the
// given one included), as the column's NOCASE order sees them: plain ASCII letters as small
// letters, everything else by code point, which is also the order of its UTF-8 bytes.
std::pair<char32_t, char32_t> caseFormsSpan(char32_t letter)
{
    static const QHash<char32_t, std::pair<char32_t, char32_t>> spans = [] {
        // Every character with a case (the scripts that have one end below U+20000), grouped
        // by its folded form.
        QHash<char32_t, QList<char32_t>> byFolding;
        for (char32_t c = 0; c < 0x20000; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c)
                byFolding[folded].append(c);
        }
        QHash<char32_t, std::pair<char32_t, char32_t>> result;
        for (auto group = byFolding.begin(); group != byFolding.end(); ++group) {
            QList<char32_t> forms = group.value();
            forms.append(group.key());
            for (char32_t &form : forms) {
                if (form >= 'A' && form <= 'Z')
                    form += 'a' - 'A';
            }
            const auto [lowest, highest] = std::minmax_element(forms.cbegin(), forms.cend());
            for (const char32_t form : std::as_const(group.value()))
                result.insert(form, {*lowest, *highest});
            result.insert(group.key(), {*lowest, *highest});
        }
        return result;
    }();
    return spans.value(letter, {letter, letter});
}

} // namespace

namespace Collation {

bool registerOn(sqlite3 *sqlite)
{
    return sqlite && sqlite3_create_collation(sqlite, "ZFOLD", SQLITE_UTF8, nullptr,
                                              compareFolded) == SQLITE_OK;
}

} // namespace Collation

namespace Sql {

QString matches(const QString &column, const QString &placeholder)
{
    // The server's collation also makes equal what differs only in width, in a ligature or in
    // a character it ignores (a soft hyphen); the file's ZFOLD makes equal only what differs in
    // letter case. The second test, on the text with its letters made small, keeps the server
    // to the same answers; the first still reads the column's index.
    if (Engine::isServer())
        return QStringLiteral("(%1 = %2 AND lower(%1 COLLATE \"und-x-icu\") = lower(CAST(%2 AS "
                              "text) COLLATE \"und-x-icu\"))")
            .arg(column, placeholder);
    return QStringLiteral("(%1 >= %2_lo AND %1 < %2_hi AND %1 = %2 COLLATE ZFOLD)")
        .arg(column, placeholder);
}

Values matchValues(const QString &placeholder, const QString &value, bool server)
{
    if (server)
        return {{placeholder, value}};
    // The index is searched on the first letter in every case form it has, followed by the
    // plain-ASCII part that comes next (the column's NOCASE order takes care of ASCII case);
    // ZFOLD decides. The range spans the first letter's forms, so a value that starts with an
    // accented letter ("Èva") reads the names that start with È to è, not the whole index.
    qsizetype firstLength = value.isEmpty() ? 0 : 1;
    char32_t first = value.isEmpty() ? 0 : value.at(0).unicode();
    if (value.size() > 1 && value.at(0).isHighSurrogate() && value.at(1).isLowSurrogate()) {
        first = QChar::surrogateToUcs4(value.at(0), value.at(1));
        firstLength = 2;
    }
    qsizetype asciiEnd = firstLength;
    while (asciiEnd < value.size() && value.at(asciiEnd).unicode() < 0x80)
        ++asciiEnd;
    const QString rest = value.mid(firstLength, asciiEnd - firstLength);
    QString low = value.left(firstLength) + rest;
    QString high = low;
    if (QChar::isSurrogate(first)) {
        // Not a character: the whole index, as for an empty value.
        low.clear();
        high.clear();
    } else if (first >= 0x80) {
        const auto [lowest, highest] = caseFormsSpan(first);
        low = QStringView(QChar::fromUcs4(lowest)).toString() + rest;
        high = QStringView(QChar::fromUcs4(highest)).toString() + rest;
    }
    return {{placeholder, value},
            {placeholder + QStringLiteral("_lo"), low},
            {placeholder + QStringLiteral("_hi"),
             high + QStringView(QChar::fromUcs4(0x10FFFF)).toString()}};
}

} // namespace Sql
