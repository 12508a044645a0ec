/*
 * Wires the connection, the item table and the data source together and supplies what the
 * connection needs when it opens. The constructor only sets properties and callbacks. On
 * connecting, the BeforeConnect callback fills in the connection string, journal path and timeout
 * from the module's own settings, and the AfterConnect callback checks the opened catalogue. Data
 * changes come back through the data source and are passed on as a plain editing flag.
 */
#include "app/DM.h"

#include <QCryptographicHash>

#include "catalogue/CatalogueSchema.h"
#include "platform/controls/AppFolders.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"

TDataModule1::TDataModule1() {
    ADOConnection1.LoginPrompt = false;
    ADOConnection1.ChangeChannel = QLatin1String(ItemSchema::ChangeChannel);
    ADOConnection1.NameColumn = ItemSchema::Name(ItemSchema::NOME);
    // The callbacks hold this, so the module has to stay at the address where it was built.
    ADOConnection1.BeforeConnect = [this](TADOConnection* sender) {
        ADOConnection1BeforeConnect(sender);
    };
    ADOConnection1.AfterConnect = [](TADOConnection* sender) { VerifyCatalogueConnection(sender); };

    ADOtblProducts.SetConnection(&ADOConnection1);
    ADOtblProducts.SetLockType(ltBatchOptimistic);
    ADOtblProducts.SetTableName(QLatin1String(ItemSchema::TableName));
    ItemSchema::DeclareFields(ADOtblProducts);
    // Each entry is the address of a named field pointer, and the loop fills them by position. The
    // list must follow the order of the declared fields, or a name would point at another column;
    // DeclareFields has to run first.
    TField** const typed[ItemSchema::FieldCount] = {
        &ADOtblProductsPK,         &ADOtblProductsNODE,      &ADOtblProductsNOME,
        &ADOtblProductsisPrimeiro, &ADOtblProductsisSegundo, &ADOtblProductsisTerceiro,
        &ADOtblProductsisQuarto,   &ADOtblProductsisQuinto,  &ADOtblProductsHasDependent,
        &ADOtblProductsDESCRICAO,  &ADOtblProductsIMAGEM};
    for (int i = 0; i < ItemSchema::FieldCount; ++i) *typed[i] = ADOtblProducts.Fields(i);

    dsADOtblProducts.SetDataSet(&ADOtblProducts);
    dsADOtblProducts.OnDataChange = [this](TDataSource* sender, TField* field) {
        dsADOtblProductsDataChange(sender, field);
    };
}

QString TDataModule1::DatabasePath() {
    return CatalogueFolder() + QLatin1Char('/') + QLatin1String(CatalogueFileName);
}

QString TDataModule1::BuildConnectionString(const QString& databasePath) {
    // A path holding ";" or '"' would end its value early: such a value goes in double quotes.
    QString source = databasePath;
    // The path a;b"c becomes "a;b""c" with the outer quotes included. The loop below joins keys
    // and values as they are, so any quoting must be done before that.
    if (source.contains(QLatin1Char(';')) || source.contains(QLatin1Char('"')))
        source = QLatin1Char('"') + source.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                 QLatin1Char('"');
    const QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0")},
        {QStringLiteral("User ID"), QStringLiteral("Admin")},
        {QStringLiteral("Data Source"), source},
        {QStringLiteral("Mode"), QStringLiteral("Share Deny None")},
        {QStringLiteral("Jet OLEDB:System database"), QStringLiteral("\"\"")},
        {QStringLiteral("Jet OLEDB:Registry Path"), QStringLiteral("\"\"")},
        {QStringLiteral("Jet OLEDB:Database Password"), QStringLiteral("\"\"")},
        {QStringLiteral("Jet OLEDB:Engine Type"), QStringLiteral("5")},
        {QStringLiteral("Jet OLEDB:Database Locking Mode"), QStringLiteral("1")},
        {QStringLiteral("Jet OLEDB:Global Partial Bulk Ops"), QStringLiteral("2")},
        {QStringLiteral("Jet OLEDB:Global Bulk Transactions"), QStringLiteral("1")},
        {QStringLiteral("Jet OLEDB:New Database Password"), QStringLiteral("\"\"")},
        {QStringLiteral("Jet OLEDB:Create System Database"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:Encrypt Database"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:Don't Copy Locale on Compact"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:Compact Without Replica Repair"), QStringLiteral("False")},
        {QStringLiteral("Jet OLEDB:SFP"), QStringLiteral("False")},
    };
    QString text;
    for (const auto& [key, value] : pairs)
        text += key + QLatin1Char('=') + value + QLatin1Char(';');
    return text;
}

// Location and timeout are read here and not in the constructor, so values set on the module after
// its creation count as long as they are set before connecting.
void TDataModule1::ADOConnection1BeforeConnect(TADOConnection* Sender) {
    Sender->ConnectionString = BuildConnectionString(CatalogueLocation);
    Sender->JournalPath = UnsavedWorkPath(CatalogueLocation);
    Sender->ServerTimeoutSeconds = ServerTimeoutSeconds;
}

// The first 16 hex digits of the hash give a short name free of slashes, whatever the location
// holds. The same shown location leads to the same journal each time; changing this recipe would
// leave existing journals unfound.
QString TDataModule1::UnsavedWorkPath(const QString& location) const {
    // One journal a catalogue, beside the settings, named after the catalogue as shown (an
    // address without its password).
    const QByteArray id =
        QCryptographicHash::hash(ShownLocation(location).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return (JournalFolder.isEmpty() ? SettingsFolder() : JournalFolder) +
           QStringLiteral("/unsaved-") + QString::fromLatin1(id) + QStringLiteral(".journal");
}

// Both arguments are ignored: the state is asked from the table itself, and editing an existing
// record and entering a new one both count as editing.
void TDataModule1::dsADOtblProductsDataChange(TDataSource*, TField*) {
    const TDataSetState state = ADOtblProducts.State();
    if (OnEditingChanged) OnEditingChanged(state == dsEdit || state == dsInsert);
}
