/*
 * Tells items when something is showing over the page they belong to. Attached objects find their
 * page by walking up the item tree; one that starts showing registers with its page, which stays
 * covered until its last shower leaves. The page's change of state then reaches the objects on it
 * as hiddenChanged.
 */
#include "ui/page_cover.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace albrisa {

PageCover::PageCover(QObject* owner) : QObject(owner) {
    if (auto* item = qobject_cast<QQuickItem*>(owner)) {
        connect(item, &QQuickItem::windowChanged, this, &PageCover::followPage);
    }
    followPage();
}

PageCover::~PageCover() {
    // Leaves the page's set, or the page would stay covered by an object that is gone.
    if (shownOver_) {
        shownOver_->remove(this);
    }
}

PageCover* PageCover::qmlAttachedProperties(QObject* owner) {
    return new PageCover(owner);
}

bool PageCover::isPage() const {
    return isPage_;
}

void PageCover::setPage(bool page) {
    if (page != isPage_) {
        isPage_ = page;
        emit pageChanged();
    }
}

bool PageCover::showing() const {
    return showing_;
}

void PageCover::setShowing(bool showing) {
    if (showing == showing_) {
        return;
    }
    showing_ = showing;
    // Leaves the page joined earlier, which may differ from the enclosing page now if the item has
    // moved.
    if (shownOver_) {
        shownOver_->remove(this);
        shownOver_ = nullptr;
    }
    if (showing) {
        shownOver_ = enclosingPage();
        if (shownOver_) {
            shownOver_->add(this);
        }
    }
    emit showingChanged();
}

bool PageCover::covered() const {
    return !showers_.isEmpty();
}

bool PageCover::hidden() const {
    return page_ && page_->covered();
}

PageCover* PageCover::enclosingPage() const {
    const auto* owner = qobject_cast<const QQuickItem*>(parent());
    for (QQuickItem* item = owner ? owner->parentItem() : nullptr; item;
         item = item->parentItem()) {
        // False: look up an existing attached object without creating one on every ancestor.
        if (auto* cover =
                qobject_cast<PageCover*>(qmlAttachedPropertiesObject<PageCover>(item, false));
            cover && cover->isPage_) {
            return cover;
        }
    }
    return nullptr;
}

void PageCover::followPage() {
    const bool wasHidden = hidden();
    // Without this, the former page would go on triggering hiddenChanged here.
    disconnect(pageCovered_);
    page_ = enclosingPage();
    if (page_) {
        pageCovered_ = connect(page_, &PageCover::coveredChanged, this, &PageCover::hiddenChanged);
    }
    if (hidden() != wasHidden) {
        emit hiddenChanged();
    }
}

void PageCover::add(PageCover* shower) {
    const bool was = covered();
    showers_.insert(shower);
    // Only the first shower signals: with two showing, removing one changes nothing and removing
    // the second uncovers the page.
    if (!was) {
        emit coveredChanged();
    }
}

void PageCover::remove(PageCover* shower) {
    if (showers_.remove(shower) && !covered()) {
        emit coveredChanged();
    }
}

} // namespace albrisa
