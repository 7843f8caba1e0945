/*
 * Writes the agenda's notes and reads them back, as rows for a list or as whole notes. The two
 * list readers share one query description and differ only in the day condition, while an insert
 * is recorded in the trail within its own transaction.
 */
#include "core/stores/Notes.h"

#include "core/db/columns/NoteColumns.h"
#include "core/stores/Trail.h"

namespace Notes {

Note fromRow(const Query &row)
{
    // The values are positional and must follow the order of Note's fields: code, type, day, text.
    return {row.value(NoteColumns::Code).toLongLong(), row.text(NoteColumns::Type),
            row.text(NoteColumns::Day), row.text(NoteColumns::Text)};
}

namespace {

ListQuery listQuery()
{
    ListQuery query{NoteColumns::Table,
                    {NoteColumns::Code, NoteColumns::Type, NoteColumns::Day, NoteColumns::Text},
                    {NoteColumns::Code}};
    query.texts = {[](const QVariant &code) { return QString::number(code.toLongLong()); }};
    return query;
}

} // namespace

qint64 insert(const Connection &db, const Note &note)
{
    const Sql::Values values{
        {NoteColumns::Type, note.type},
        {NoteColumns::Day, note.day},
        {NoteColumns::Text, note.text},
    };
    Transaction transaction(db);
    if (!transaction.isActive())
        return -1;
    const qint64 code = Sql::insert(db, NoteColumns::Table, values);
    // The new code is returned only after the row, its trail entry and the commit have all
    // succeeded; a failure at any of the three gives -1 and leaves nothing committed.
    if (code < 0 || !Trail::inserted(db, NoteColumns::Table, code, values) || !transaction.commit())
        return -1;
    return code;
}

std::unique_ptr<ListRows> allRows(const ListRows::Sizes &sizes)
{
    return ListRows::open(listQuery(), sizes);
}

std::unique_ptr<ListRows> ofDayRows(const QString &day, const ListRows::Sizes &sizes)
{
    ListQuery query = listQuery();
    // The day is compared as text, so "01/02/24" does not find a note stored as "1/2/24".
    query.where = QStringLiteral("%1 = :day").arg(NoteColumns::Day);
    query.values = {{QStringLiteral(":day"), day}};
    return ListRows::open(query, sizes);
}

QList<Note> forDay(const Connection &db, const QString &day, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = :day ORDER BY %3")
                        .arg(NoteColumns::Table, NoteColumns::Day, NoteColumns::Code));
    query.bind(QStringLiteral(":day"), day);
    QList<Note> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    // After a failed exec() the loop is skipped and the list is empty, the same as for a day
    // without notes; only `failed` tells them apart.
    while (ok && query.next())
        found.append(fromRow(query));
    return found;
}

} // namespace Notes
