#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace albrisa {

// A choice of one option from a fixed list (a segmented control or a menu) with a footnote. It
// edits a value owned by someone else: a choice is reported through `pickedIndex` and the owner
// writes it back with setSelectedIndex(); a disabled control reports nothing.
class ChoicePickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(QStringList options READ options CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // The chosen option, shown beside the title.
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    struct Texts {
        QString title;
        QString symbol;
        QStringList options;
        std::function<QString(int index)> footnote; // of the selected option
    };

    ChoicePickerModel(Texts texts, int selectedIndex, QObject* parent = nullptr);

    QString title() const { return texts_.title; }
    QString symbol() const { return texts_.symbol; }
    QStringList options() const { return texts_.options; }
    int selectedIndex() const { return selectedIndex_; }
    QString selectedLabel() const { return texts_.options.value(selectedIndex_); }
    QString footnote() const { return texts_.footnote(selectedIndex_); }
    bool isEnabled() const { return enabled_; }

    void setEnabled(bool enabled);
    void setSelectedIndex(int index);

    // The user chose the option at `index`.
    Q_INVOKABLE void select(int index);

signals:
    void changed();
    void pickedIndex(int index);

private:
    const Texts texts_;
    int selectedIndex_;
    bool enabled_ = true;
};

} // namespace albrisa
