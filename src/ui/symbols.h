#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// The symbols the screens name ("alarm.fill", "lock.fill", ...) as glyphs of the Material
// Icons font; an unknown name gives an empty text.
QString symbolGlyph(const QString& name);

// Makes Qt take the symbols' font from its TrueType file; call before any text is laid out.
void preferTrueTypeSymbolFont();

// The table for QML: Symbols.glyph("alarm.fill") in the font Symbols.family.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    using QObject::QObject;

    static QString family() { return QStringLiteral("Material Icons"); }
    Q_INVOKABLE static QString glyph(const QString& name) { return symbolGlyph(name); }
};

} // namespace albrisa
