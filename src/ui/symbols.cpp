#include "ui/symbols.h"

#include <QFontDatabase>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace albrisa {

namespace {

// Name, and code point in the Material Icons font (its codepoints table).
constexpr auto table = std::to_array<std::pair<const char*, char16_t>>({
    {"alarm", 0xe855},                           // alarm
    {"alarm.fill", 0xe855},                      // alarm
    {"alarm.waves.left.and.right.fill", 0xe858}, // alarm_on
    {"bell.badge.fill", 0xe7f7},                 // notifications_active
    {"brain.head.profile", 0xea4a},              // psychology
    {"calendar.badge.clock", 0xe742},            // edit_calendar
    {"chart.xyaxis.line", 0xe6e1},               // show_chart
    {"checkmark", 0xe5ca},                       // check
    {"checkmark.circle", 0xe92d},                // check_circle_outline
    {"chevron.left", 0xe5cb},                    // chevron_left
    {"chevron.right", 0xe5cc},                   // chevron_right
    {"chevron.up.chevron.down", 0xe5d7},         // unfold_more
    {"delete.left", 0xe14a},                     // backspace
    {"exclamationmark.triangle.fill", 0xe002},   // warning
    {"lock.fill", 0xe897},                       // lock
    {"lock.open.fill", 0xe898},                  // lock_open
    {"moon.zzz.fill", 0xef44},                   // bedtime
    {"music.note", 0xe405},                      // music_note
    {"play.circle.fill", 0xe038},                // play_circle_filled
    {"stop.circle.fill", 0xef71},                // stop_circle
    {"stop.fill", 0xe047},                       // stop
    {"sun.max.fill", 0xe430},                    // wb_sunny
    {"timer", 0xe425},                           // timer
});

} // namespace

// Debian installs the font as TrueType and as WOFF2, and Qt takes the one fontconfig lists
// last, the WOFF2, which costs about 10 ms to unpack (brotli) on first use. A font the app adds
// once the system's are listed comes after them, so the TrueType file is used instead.
void preferTrueTypeSymbolFont() {
    static const bool added = [] {
        const QString path = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation,
            QStringLiteral(
                "fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        if (path.isEmpty()) {
            return false;
        }
        QFontDatabase::families(); // lists the system's fonts first
        return QFontDatabase::addApplicationFont(path) >= 0;
    }();
    Q_UNUSED(added);
}

QString symbolGlyph(const QString& name) {
    for (const auto& [symbol, codePoint] : table) {
        if (name == QLatin1String(symbol)) {
            return QString(QChar(codePoint));
        }
    }
    return {};
}

} // namespace albrisa
