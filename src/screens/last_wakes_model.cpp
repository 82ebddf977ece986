/*
 * Serves a vector of rows to a view as a flat, read-only list: setRows swaps the whole vector, and
 * data looks a row up by position and picks the field by role.
 */
#include "screens/last_wakes_model.h"

namespace albrisa {

LastWakesModel::LastWakesModel(QObject* parent) : QAbstractListModel(parent) {}

int LastWakesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant LastWakesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows_.size()) {
        return {};
    }
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case titleRole:
    case Qt::DisplayRole:
        return row.title;
    case detailRole:
        return row.detail;
    case soundRole:
        return row.sound;
    default:
        return {};
    }
}

QHash<int, QByteArray> LastWakesModel::roleNames() const {
    return {{titleRole, "title"}, {detailRole, "detail"}, {soundRole, "sound"}};
}

void LastWakesModel::setRows(std::vector<Row> rows) {
    // A reset makes attached views rebuild their items, so an unchanged list must not cause one.
    if (rows == rows_) {
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

} // namespace albrisa
