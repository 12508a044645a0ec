/*
 * Shows stored pictures as a row of thumbnails and reports picture files dropped on it. Show fills
 * the row with blank icons carrying their keys, so selection works at once, then decodes on a
 * worker thread; the watcher's finished signal brings the images back to fill the icons in.
 * FRequest ties each decode to the Show call that began it. Keys that match the widget's enabled
 * actions are claimed before the window's shortcuts and trigger those actions.
 */
#include "platform/controls/PictureStrip.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/controls/PictureFile.h"
#include "text/UserText.h"

namespace {

constexpr int Side = 64;

// The first local file a drag carries.
QString DraggedFile(const QMimeData* data) {
    // An empty result means that the drag carries no local file; the drag and drop handlers below
    // rely on that.
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

}  // namespace

TPictureStrip::TPictureStrip(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setIconSize(QSize(Side, Side));
    setGridSize(QSize(Side + 8, Side + 8));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the scroll bar is always included, so its appearance does not cover the thumbnails
    // or change the height.
    setFixedHeight(Side + 8 + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setMinimumWidth(0);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

TPictureStrip::~TPictureStrip() {
    if (FWatcher) FWatcher->waitForFinished();
}

void TPictureStrip::Show(const QList<TEntry>& entries, qint64 current) {
    // A decode begun by an earlier call holds an older number and drops its result. This matters
    // when entries is empty: the method then returns early and leaves the old watcher connected.
    const quint64 request = ++FRequest;
    clear();
    QPixmap blank(Side, Side);
    blank.fill(Qt::transparent);
    for (int i = 0; i < entries.size(); ++i) {
        auto* item = new QListWidgetItem(QIcon(blank), QString(), this);
        item->setData(Qt::UserRole, entries[i].Key);
        const QString name = EntryName ? EntryName(i + 1, int(entries.size())) : QString();
        // The items have no text, so the name is given as tool tip and to screen readers.
        item->setToolTip(name);
        item->setData(Qt::AccessibleTextRole, name);
        if (entries[i].Key == current) setCurrentItem(item);
    }
    // When current is not among the entries, the first one is selected.
    if (!currentItem() && count() > 0) setCurrentRow(0);
    FDecoding = !entries.isEmpty();
    if (!FDecoding) return;
    QList<QByteArray> bytes;
    for (const TEntry& e : entries) bytes << e.Bytes;
    if (FWatcher) {
        // The old watcher may still finish; disconnected, it can no longer call into this widget,
        // and deleteLater lets pending events pass first.
        FWatcher->disconnect(this);
        FWatcher->deleteLater();
    }
    FWatcher = new QFutureWatcher<QList<QImage>>(this);
    connect(FWatcher, &QFutureWatcher<QList<QImage>>::finished, this, [this, request] {
        if (request != FRequest) return;  // another item's pictures were asked for meanwhile
        const QList<QImage> images = FWatcher->result();
        // Image i belongs to row i, which holds because the worker adds exactly one image per
        // entry, a null one for a failure.
        for (int i = 0; i < images.size() && i < count(); ++i)
            if (!images[i].isNull()) item(i)->setIcon(QIcon(QPixmap::fromImage(images[i])));
        FDecoding = false;
    });
    // The lambda has its own list of bytes and touches no widget. It returns QImage, not QPixmap,
    // because pixmaps belong to the GUI thread.
    FWatcher->setFuture(QtConcurrent::run([bytes] {
        QList<QImage> images;
        for (const QByteArray& b : bytes) {
            try {
                images << DecodePicture(b, UserText("The stored picture"), QSize(Side, Side));
            } catch (const EPictureError&) {
                images << QImage();  // left blank; the main box says what is wrong with one
            }
        }
        return images;
    }));
}

QAction* TPictureStrip::ActionFor(const QKeyEvent* key) const {
    const QKeySequence pressed(key->keyCombination());
    for (QAction* a : actions())
        if (a->isEnabled() && a->shortcut().matches(pressed) == QKeySequence::ExactMatch) return a;
    return nullptr;
}

// Accepting ShortcutOverride tells Qt to deliver the key as an ordinary press to this widget
// instead of running a window shortcut; keyPressEvent then triggers the action.
bool TPictureStrip::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && ActionFor(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListWidget::event(event);
}

void TPictureStrip::keyPressEvent(QKeyEvent* event) {
    if (QAction* a = ActionFor(event)) {
        a->trigger();
        return;
    }
    QListWidget::keyPressEvent(event);
}

qint64 TPictureStrip::CurrentKey() const {
    const QListWidgetItem* item = currentItem();
    // 0 stands for no selection.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

QList<qint64> TPictureStrip::Keys() const {
    QList<qint64> keys;
    for (int i = 0; i < count(); ++i) keys << item(i)->data(Qt::UserRole).toLongLong();
    return keys;
}

void TPictureStrip::dragEnterEvent(QDragEnterEvent* event) {
    // Without an AcceptsPicture callback, a drag with a local file is accepted.
    if (!DraggedFile(event->mimeData()).isEmpty() && (!AcceptsPicture || AcceptsPicture()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPictureStrip::dragMoveEvent(QDragMoveEvent* event) {
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class is not called, so the list itself stays unchanged; what happens with the file is
// up to the receiver of FileDropped.
void TPictureStrip::dropEvent(QDropEvent* event) {
    const QString path = DraggedFile(event->mimeData());
    if (path.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    emit FileDropped(path);
}
