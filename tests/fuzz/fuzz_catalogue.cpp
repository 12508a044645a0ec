// A catalogue file, opened as the program opens it, its tree loaded and walked.

#include "FuzzSupport.h"
#include "app/DM.h"
#include "mainwindow/MainForm.h"
#include "tree/ZEVUVUrir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();
    AnswerEveryBox();
    TDataModule1 dm;
    dm.CataloguePath = WriteInput(data, size, QStringLiteral("informatica.mdb"));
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
