/*
 * Gives QML a singleton of read-only strings, each one a private member filled from the screens'
 * text constants when the object is constructed. The properties are CONSTANT and have no change
 * signal, so bindings read them once and would not notice a later change to a member.
 */
#pragma once

#include "screens/screen_texts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// The fixed texts the QML views show themselves; the models give the rest.
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString seconds MEMBER seconds_ CONSTANT)
    Q_PROPERTY(QString paused MEMBER paused_ CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel_ CONSTANT)
    Q_PROPERTY(QString skip MEMBER skip_ CONSTANT)
    Q_PROPERTY(QString done MEMBER done_ CONSTANT)
    Q_PROPERTY(QString okKey MEMBER okKey_ CONSTANT)
    Q_PROPERTY(QString backspaceKey MEMBER backspaceKey_ CONSTANT)
    Q_PROPERTY(QString backspaceName MEMBER backspaceName_ CONSTANT)
public:
    using QObject::QObject;

private:
    // The inherited QObject constructor runs these initialisers, so the strings are set before QML
    // can read one.
    QString seconds_ = texts::challenge::seconds;
    QString paused_ = texts::challenge::paused;
    QString cancel_ = texts::challenge::cancel;
    QString skip_ = texts::challenge::skip;
    QString done_ = texts::challenge::done;
    QString okKey_ = texts::challenge::okKey;
    QString backspaceKey_ = texts::challenge::backspaceKey;
    QString backspaceName_ = texts::challenge::backspaceName;
};

} // namespace albrisa
