#pragma once

#include <functional>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/DataSource.h"

// The data module: the connection, the item table with its eleven fields, and the data source
// the window's controls are bound to. Creating it opens nothing.
class TDataModule1 {
public:
    TDataModule1();

    TADOConnection ADOConnection1;
    TADOTable ADOtblProducts;
    TDataSource dsADOtblProducts;

    TField* ADOtblProductsPK;
    TField* ADOtblProductsNODE;
    TField* ADOtblProductsNOME;
    TField* ADOtblProductsisPrimeiro;
    TField* ADOtblProductsisSegundo;
    TField* ADOtblProductsisTerceiro;
    TField* ADOtblProductsisQuarto;
    TField* ADOtblProductsisQuinto;
    TField* ADOtblProductsHasDependent;
    TField* ADOtblProductsDESCRICAO;
    TField* ADOtblProductsIMAGEM;

    void ADOConnection1BeforeConnect(TADOConnection* Sender);
    void dsADOtblProductsDataChange(TDataSource* Sender, TField* Field);
    // Told whether a record is being edited or entered, at every data change (the main window's
    // unsaved-changes indication; wired by the program's composition root).
    std::function<void(bool editing)> OnEditingChanged;

    // The connection string for a catalogue at this location.
    static QString BuildConnectionString(const QString& databasePath);
    // The catalogue's usual path: its folder (beside the executable for a portable copy), one
    // separator, the file name.
    static QString DatabasePath();
    // The catalogue this module opens: a file's path, or a server's address as it was given
    // (with its password, if it held one; the connection shows it without).
    QString CatalogueLocation = DatabasePath();
    // Where the unsaved work on a catalogue is kept until it is saved: a journal in this folder
    // (beside the settings unless told otherwise).
    QString JournalFolder;
    QString UnsavedWorkPath(const QString& location) const;
    // The longest a catalogue's server may hold a request, in seconds (the settings say).
    int ServerTimeoutSeconds = 10;
};
