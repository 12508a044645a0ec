// Who may use a catalogue on a server: a role is given exactly what a reader or an editor of it
// needs, or has it taken back. Names reach the statements quoted by the server itself.

#include "platform/db/store/ServerStore.h"
#include "text/UserText.h"

QString TServerStore::SetRights(const TTableSchema& schema, const QString& role, TRight right) {
    Verify(schema);
    // The further pictures', tags' and fields' tables are made now, by the catalogue's owner: an
    // editor may not make tables, and a reader granted before they were made could not read them.
    if (right != TRight::None && !TableExists(schema.PicturesTable))
        Save(PicturesTableSql(schema), {});
    if (right != TRight::None && !TableExists(schema.TagsTable)) Save(TagsTableSql(schema), {});
    if (right != TRight::None && !TableExists(schema.FieldsTable)) {
        Save(FieldsTableSql(schema), {});
        TableChanged(schema.FieldsTable);
        TableChanged(schema.ValuesTable);
    }
    const QString items = schema.Table.toLower(), pictures = schema.PicturesTable.toLower();
    const TPgResult names = FPg.Exec(
        QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1), quote_ident($1), "
            "quote_ident(current_database()), (SELECT quote_ident(n.nspname) FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = to_regclass($2)), "
            "pg_get_serial_sequence($2, $3), CASE WHEN to_regclass($4) IS NOT NULL THEN "
            "pg_get_serial_sequence($4, 'pk') END"),
        {role, items, schema.Columns.first().Name.toLower(), pictures});
    if (names.Text(0, 0) != QLatin1String("t"))
        throw EDatabaseError(
            UserText("The server has no role '%1': make it first (CREATE ROLE ... LOGIN), then "
                     "give it the catalogue.")
                .arg(role));
    const QString who = names.Text(0, 1), database = names.Text(0, 2), space = names.Text(0, 3);
    QStringList tables{items, schema.RowCounterTable.toLower(), schema.MarkerTable.toLower()};
    QStringList written{items};
    QStringList sequences{names.Text(0, 4)};
    // The history is read by both; the server's own function writes it.
    if (TableExists(schema.HistoryTable))
        tables << schema.HistoryTable.toLower() << schema.HistoryStateTable.toLower();
    if (TableExists(schema.TagsTable)) {
        tables << schema.TagsTable.toLower();
        written << schema.TagsTable.toLower();
    }
    // The fields are the owner's to define; their values are the editors' to write.
    if (TableExists(schema.FieldsTable)) {
        tables << schema.FieldsTable.toLower() << schema.ValuesTable.toLower();
        written << schema.ValuesTable.toLower();
    }
    if (!names.IsNull(0, 5)) {
        tables << pictures;
        written << pictures;
        sequences << names.Text(0, 5);
    }
    // What the role had of the catalogue goes first, so a reader made an editor and back keeps
    // nothing of before. One request is one transaction.
    QStringList sql{
        QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2").arg(tables.join(u','), who),
        QStringLiteral("REVOKE ALL ON SEQUENCE %1 FROM %2").arg(sequences.join(u','), who),
        QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE %1 FROM %2").arg(database, who),
        QStringLiteral("REVOKE USAGE ON SCHEMA %1 FROM %2").arg(space, who)};
    if (right != TRight::None)
        sql << QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, who)
            << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(space, who)
            << QStringLiteral("GRANT SELECT ON TABLE %1 TO %2").arg(tables.join(u','), who);
    // An editor's unsaved items are shown to it from a temporary table; the item counter and
    // the keys are kept by its own statements.
    if (right == TRight::Editor)
        sql << QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO %2").arg(database, who)
            << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON TABLE %1 TO %2")
                   .arg(written.join(u','), who)
            << QStringLiteral("GRANT UPDATE ON TABLE %1 TO %2")
                   .arg(schema.RowCounterTable.toLower(), who)
            << QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO %2").arg(sequences.join(u','), who);
    FPg.ExecScript(sql.join(QStringLiteral(";\n")));
    switch (right) {
        case TRight::Editor:
            return UserText("%1: the role '%2' may now read and change the catalogue.")
                .arg(Location(), role);
        case TRight::Reader:
            return UserText("%1: the role '%2' may now read the catalogue, and not change it.")
                .arg(Location(), role);
        case TRight::None:
            break;
    }
    return UserText("%1: the role '%2' may no longer use the catalogue.").arg(Location(), role);
}
