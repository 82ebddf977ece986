#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace albrisa {

// The rows of the last wakes section, newest first. Roles: `title` (when the wake was, with
// " · prueba" for a test), `detail` (time taken and answers), `sound` (the sound's title, empty
// when none was recorded).
class LastWakesModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString detail;
        QString sound;

        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role { titleRole = Qt::UserRole + 1, detailRole, soundRole };

    explicit LastWakesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Row>& rows() const { return rows_; }
    // Replaces the rows; nothing happens when they are the same.
    void setRows(std::vector<Row> rows);

private:
    std::vector<Row> rows_;
};

} // namespace albrisa
