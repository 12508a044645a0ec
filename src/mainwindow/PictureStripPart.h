#pragma once

#include <QObject>
#include <functional>

#include "catalogue/ItemPictures.h"
#include "mainwindow/IdleItemReload.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/PictureFile.h"

class QAction;
class QLabel;
class QToolButton;
class QWidget;
class TADOTable;
class TDataSource;
class TPictureStrip;
class TWindowServices;

// The current item's further pictures, under its own: a strip of thumbnails with add, remove,
// make main and move left / right (menu, keys, a drop of a file, a paste). Each change is saved
// at once, the item's own unsaved changes first.
class TPictureStripPart : public QObject {
public:
    struct THooks {
        std::function<bool()> SaveItemFirst;  // false: the item's changes could not be saved
        std::function<QString()> ChooseFile;  // the picture dialog; empty when given up
        std::function<TPicture(TPicture)> OfferSmaller;
        std::function<TPicture()> ClipboardPicture;
    };
    TPictureStripPart(TWindowServices& window, TADOTable& products, TDataSource& source,
                      THooks hooks);

    // The label, the strip and its add button, to be laid out under the item's picture.
    QWidget* CreateControls(QWidget* parent);
    void ApplyTexts();
    // The current item's pictures read again, once the window is idle (the item's text never
    // waits for them); force: even when the item is the same.
    void Reload(bool force = false);
    TPictureStrip* Strip() const { return FStrip; }
    // Whether a picture can be added now, and adding one (from a file: read and checked first).
    // An item is current and the catalogue may be written.
    bool CanAdd() const;
    void AddFile(const QString& path);
    void Add(TPicture picture);

private:
    void ReloadNow();
    void Show(const QList<TFurtherPicture>& pictures, qint64 current);
    void UpdateActions();
    qint64 CurrentItem() const;
    void Remove();
    void MakeMain();
    void Move(int step);
    // Runs a change of the pictures: the item saved first, errors shown, the strip read again.
    void Change(const std::function<void(qint64 item)>& change, qint64 select = -1);

    TWindowServices& FWindow;
    TADOTable& FProducts;
    THooks FHooks;
    QLabel* FLabel = nullptr;
    QToolButton* FAddButton = nullptr;
    TPictureStrip* FStrip = nullptr;
    QAction *FAdd = nullptr, *FRemove = nullptr, *FMakeMain = nullptr, *FLeft = nullptr,
            *FRight = nullptr, *FPaste = nullptr;
    TFieldDataLink FLink;  // the current item changing
    TIdleItemReload FReload;
};
