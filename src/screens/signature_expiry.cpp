#include "screens/signature_expiry.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace albrisa {

namespace {

// A property-list date: "2026-03-09T10:00:00Z", always in UTC.
std::optional<Timestamp> plistDate(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return Timestamp::fromUnix(double(QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch()));
}

// Reads the top-level dictionary's value under "ExpirationDate". The whole document must be a
// well-formed property list whose root is one dictionary with a key before every value.
std::optional<Timestamp> expiryOfPropertyList(QXmlStreamReader& xml) {
    if (!xml.readNextStartElement() || xml.name() != QStringLiteral("plist")) {
        return std::nullopt;
    }
    if (!xml.readNextStartElement() || xml.name() != QStringLiteral("dict")) {
        return std::nullopt;
    }
    std::optional<Timestamp> expiry;
    std::optional<QString> key;
    while (xml.readNextStartElement()) {
        if (!key) {
            if (xml.name() != QStringLiteral("key")) {
                return std::nullopt;
            }
            key = xml.readElementText();
            continue;
        }
        if (*key == QStringLiteral("ExpirationDate")) {
            // A later entry under the same key replaces the earlier one.
            expiry = xml.name() == QStringLiteral("date") ? plistDate(xml.readElementText())
                                                          : std::nullopt;
        } else {
            xml.skipCurrentElement();
        }
        key.reset();
    }
    if (key || xml.hasError()) {
        return std::nullopt; // a key without a value, or broken XML inside the dictionary
    }
    // Nothing but the end of the root may follow the dictionary.
    if (xml.readNextStartElement() || xml.hasError()) {
        return std::nullopt;
    }
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        return std::nullopt;
    }
    return expiry;
}

} // namespace

std::optional<Timestamp> signatureExpiry(std::string_view profile) {
    static constexpr std::string_view start = "<?xml";
    static constexpr std::string_view end = "</plist>";
    const std::size_t from = profile.find(start);
    if (from == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t to = profile.find(end, from);
    if (to == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view plist = profile.substr(from, to + end.size() - from);
    QXmlStreamReader xml(QByteArray(plist.data(), qsizetype(plist.size())));
    return expiryOfPropertyList(xml);
}

std::optional<Timestamp>
readSignatureExpiry(const std::optional<std::filesystem::path>& resourceDirectory) {
    if (!resourceDirectory) {
        return std::nullopt;
    }
    const std::filesystem::path path = *resourceDirectory / signatureProfileName;
    std::error_code error;
    // Only a regular file of a profile's size: never a pipe or a device that would block.
    if (!std::filesystem::is_regular_file(path, error) || error) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maximumSignatureProfileSize) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(std::size_t(size));
    file.read(bytes.data(), std::streamsize(size));
    if (file.gcount() != std::streamsize(size)) {
        return std::nullopt;
    }
    return signatureExpiry(bytes);
}

} // namespace albrisa
