// Every symbol the screens name has a glyph, and the font really draws it.
#include "ui/symbols.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QTest>

// Checks the symbol table against the installed icon font in two ways. The first slot loads the
// font file directly and looks up each listed name; the second asks Qt for the font by family name
// and checks which file the process ends up using. Both skip when that file is absent, so such a
// machine verifies nothing here.
class SymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void everyNamedSymbolIsInTheFont() {
        const QString file = QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (!QFile::exists(file)) {
            QSKIP("the Material Icons font is not installed");
        }
        // Loading by path bypasses family matching, so the glyph checks below can only be answered
        // by this file.
        const QRawFont font(file, 24);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), albrisa::Symbols::family());
        for (const char* name : {"alarm",
                                 "alarm.fill",
                                 "alarm.waves.left.and.right.fill",
                                 "bell.badge.fill",
                                 "brain.head.profile",
                                 "calendar.badge.clock",
                                 "chart.xyaxis.line",
                                 "checkmark.circle",
                                 "chevron.left",
                                 "chevron.right",
                                 "chevron.up.chevron.down",
                                 "delete.left",
                                 "exclamationmark.triangle.fill",
                                 "lock.fill",
                                 "lock.open.fill",
                                 "moon.zzz.fill",
                                 "music.note",
                                 "play.circle.fill",
                                 "stop.circle.fill",
                                 "stop.fill",
                                 "sun.max.fill",
                                 "timer"}) {
            const QString glyph = albrisa::symbolGlyph(QString::fromLatin1(name));
            // One QChar means one UTF-16 unit: a code point above U+FFFF would take two and fail.
            // An empty result also stops here, before front() is called on it.
            QVERIFY2(glyph.size() == 1, name);
            QVERIFY2(font.supportsCharacter(glyph.front()), name);
        }
        // Null and unknown names must give an empty string, not a substitute glyph.
        QVERIFY(albrisa::symbolGlyph(QString()).isEmpty());
        QVERIFY(albrisa::symbolGlyph(QStringLiteral("no.such.symbol")).isEmpty());
    }

    // The font family's glyphs come from the TrueType file (mapped by FreeType), not from the
    // WOFF2 file Debian installs beside it.
    void theSymbolsFontIsTakenFromItsTrueTypeFile() {
        const QString file = QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (!QFile::exists(file)) {
            QSKIP("the Material Icons font is not installed");
        }
        albrisa::preferTrueTypeSymbolFont();
        QFont font(albrisa::Symbols::family());
        font.setPixelSize(24);
        // Family matching may settle on another font, hence the name check that follows.
        const QRawFont raw = QRawFont::fromFont(font);
        QCOMPARE(raw.familyName(), albrisa::Symbols::family());
        QVERIFY(raw.supportsCharacter(albrisa::symbolGlyph(QStringLiteral("alarm")).front()));
        // Linux lists the files mapped into this process here, and raw is still in scope when it
        // is read.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains(file.toUtf8()));
    }
};

// Supplies main() with the application object that Qt's font classes need.
QTEST_MAIN(SymbolsTest)
#include "symbols_test.moc"
