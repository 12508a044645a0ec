// A catalogue file, opened as the program opens it, its tree loaded and walked.

#include <QApplication>

#include "FuzzSupport.h"
#include "app/DM.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/Dialogs.h"
#include "tree/ZEVUVUrir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication<QApplication>();
    // Every box the input makes the program show takes its default answer, as a user pressing
    // Enter would; afresh for each input, so the record of them does not grow over a run.
    DialogScript::Stop();
    DialogScript::Start();
    TDataModule1 dm;
    dm.CatalogueLocation = WriteInput(data, size, QStringLiteral("informatica.mdb"));
    TZEVUVUrir tree;
    SetItemTreeFields(tree.DBTreeFields());
    tree.SetDataSource(&dm.dsADOtblProducts);
    try {
        dm.ADOtblProducts.Open();
        QList<TVirtualNode*> open{tree.RootNode()};
        for (int seen = 0; !open.isEmpty() && seen < 300;) {
            TVirtualNode* node = open.takeFirst();
            for (const auto& child : node->Children) {
                (void)tree.NodeText(child.get(), 0);
                tree.SetExpanded(child.get(), true);
                open << child.get();
                ++seen;
            }
        }
        for (dm.ADOtblProducts.First(); !dm.ADOtblProducts.Eof(); dm.ADOtblProducts.Next())
            (void)dm.ADOtblProductsDESCRICAO->AsString();
    } catch (const std::exception&) {
        // refused with a message: what the program shows in a box
    }
    return 0;
}
