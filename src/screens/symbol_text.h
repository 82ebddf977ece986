#pragma once

#include <QObject>
#include <QString>

namespace albrisa {

// A text and the named symbol drawn before it ("lock.fill"), decided together: the view draws
// both or neither. An empty symbol draws the text alone.
struct SymbolText {
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString text MEMBER text)

public:
    QString symbol;
    QString text;
    bool operator==(const SymbolText&) const = default;
};

} // namespace albrisa
