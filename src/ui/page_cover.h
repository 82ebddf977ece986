#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// What a pop-up covers, for screen readers. An item that shows a pop-up sets
// `PageCover.showing`; the nearest item around it with `PageCover.page` set is then `covered`,
// until every such item inside it stops showing or is gone. A control reads `PageCover.hidden`
// (its page is covered) to leave the accessibility tree meanwhile; inside a pop-up, which lies
// outside every page, it never is.
class PageCover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PageCover is an attached property.")
    QML_ATTACHED(albrisa::PageCover)
    Q_PROPERTY(bool page READ isPage WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
public:
    explicit PageCover(QObject* owner);
    ~PageCover() override;

    static PageCover* qmlAttachedProperties(QObject* owner);

    bool isPage() const;
    void setPage(bool page);
    bool showing() const;
    void setShowing(bool showing);
    bool covered() const;
    bool hidden() const;

signals:
    void pageChanged();
    void showingChanged();
    void coveredChanged();
    void hiddenChanged();

private:
    // The nearest page around the owner, or none.
    PageCover* enclosingPage() const;
    // Follows the page around the owner: looked for again whenever the owner enters a window,
    // by when every item around it is in place.
    void followPage();
    void add(PageCover* shower);
    void remove(PageCover* shower);

    bool isPage_ = false;
    bool showing_ = false;
    QPointer<PageCover> shownOver_; // the page this one covers while showing
    QPointer<PageCover> page_;      // the page around the owner
    QMetaObject::Connection pageCovered_;
    QSet<PageCover*> showers_; // on a page: what shows a pop-up over it
};

} // namespace albrisa
