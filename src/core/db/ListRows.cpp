#include "core/db/ListRows.h"

#include "core/db/Database.h"
#include "core/db/DatabaseFile.h"
#include "core/db/Failures.h"
#include "core/db/ShownText.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlError>

#include <algorithm>

namespace {

// A failure met while the view paints is shown once the paint is over.
void reportLater(const QSqlError &error)
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [error] { Failures::report(error); }, Qt::QueuedConnection);
        return;
    }
    Failures::report(error);
}

// A key can be continued from when every value can be bound and none is missing (missing
// values stand apart in the order).
bool usableKey(const QVariantList &key)
{
    return std::all_of(key.cbegin(), key.cend(), [](const QVariant &value) {
        return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double ||
               value.typeId() == QMetaType::QString;
    });
}

} // namespace

ListRows::ListRows() = default;

ListRows::~ListRows()
{
    if (m_loader && m_onDemand)
        m_loader->end();
}

std::unique_ptr<ListRows> ListRows::whole(TextRows rows)
{
    std::unique_ptr<ListRows> list(new ListRows);
    list->m_size = rows.size();
    list->m_sizes.blockRows = std::max<qsizetype>(list->m_size, 1);
    ListBlock all;
    all.rows = std::move(rows);
    list->m_blocks.put(0, std::move(all));
    return list;
}

std::unique_ptr<ListRows> ListRows::open(const ListQuery &query, const Sizes &sizes)
{
    std::unique_ptr<ListRows> list(new ListRows);
    list->m_query = query;
    // The searched texts as the database keeps them (see Query::bind); the keys that continue a
    // list are read back from its rows and go as they are.
    for (auto &[name, value] : list->m_query.values)
        if (value.typeId() == QMetaType::QString)
            value = Sql::shownText(value.toString());
    list->m_sizes = sizes;
    list->m_blocks.setKept(sizes.keptBlocks);
    list->m_connection = std::make_unique<Connection>();
    const Connection &connection = *list->m_connection;
    if (!connection.isOpen())
        return nullptr;
    if (!DatabaseFile::ensureOpen(connection)) {
        Failures::report(DatabaseFile::failure(connection));
        return nullptr;
    }
    list->m_loader = ListLoader::of(connection);
    ListLoader &loader = *list->m_loader;
    list->m_query.where = loader.condition(query.where);
    if (!loader.begin()) {
        if (loader.failed()) {
            Failures::report(loader.failure());
            return nullptr;
        }
        return list->readWhole() ? std::move(list) : nullptr;
    }
    list->m_onDemand = true; // from here on the destructor ends the read
    if (!list->countRows()) {
        Failures::report(loader.failure());
        return nullptr;
    }
    if (list->m_size <= sizes.wholeUpTo) {
        // A short list costs less read whole than held open.
        loader.end();
        list->m_onDemand = false;
        return list->readWhole() ? std::move(list) : nullptr;
    }
    return list;
}

bool ListRows::countRows()
{
    QString countText = QStringLiteral("SELECT count(*) FROM %1").arg(name(m_query.table));
    if (!m_query.where.isEmpty())
        countText += QStringLiteral(" WHERE ") + m_query.where;
    return m_loader->count(countText, m_query.values, &m_size);
}

// A name as the list's engine keeps it.
QString ListRows::name(const QString &column) const
{
    return m_loader->name(column);
}

QString ListRows::statement(const QString &where, bool backwards, qsizetype limit,
                            qsizetype offset) const
{
    QStringList selected;
    for (const QString &column : m_query.columns)
        selected << name(column);
    QStringList order;
    for (const QString &column : m_query.order) {
        selected << m_loader->orderTerm(column);
        order << name(column) + (backwards ? QStringLiteral(" DESC") : QString());
    }
    QStringList conditions;
    if (!m_query.where.isEmpty())
        conditions << QLatin1Char('(') + m_query.where + QLatin1Char(')');
    if (!where.isEmpty())
        conditions << where;
    const QString filter =
        conditions.isEmpty() ? QString()
                             : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const QString orderBy = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    QString page;
    if (limit >= 0)
        page += QStringLiteral(" LIMIT %1").arg(limit);
    if (offset > 0)
        page += QStringLiteral(" OFFSET %1").arg(offset);
    const QString table = name(m_query.table);
    if (!m_query.where.isEmpty() && m_query.order.size() == 1 && limit >= 0) {
        // A search in the order of the code: the block's codes are chosen from the index that
        // serves the search alone, and only the block's rows are read from the table. Read
        // whole, "LUNA" among 150,000 patients read and sorted 3,000 rows for 256 of them.
        const QString code = name(m_query.order.first());
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (SELECT %3 FROM %2%4%5%6)%5")
            .arg(selected.join(QStringLiteral(", ")), table, code, filter, orderBy, page);
    }
    return QStringLiteral("SELECT %1 FROM %2%3%4%5")
        .arg(selected.join(QStringLiteral(", ")), table, filter, orderBy, page);
}

// The rows after (or, backwards, before) the key in the query's order: a range on the first
// order column that the index serves, the tie on it broken by the code.
QString ListRows::afterKey(bool backwards) const
{
    const QString less = backwards ? QStringLiteral("<") : QStringLiteral(">");
    const QString first = m_loader->orderTerm(m_query.order.at(0));
    if (m_query.order.size() == 1)
        return QStringLiteral("%1 %2 :list_key0").arg(first, less);
    const QString code = m_loader->orderTerm(m_query.order.at(1));
    return QStringLiteral("%1 %2= :list_key0 AND (%1 %2 :list_key0 OR %3 %2 :list_key1)")
        .arg(first, less, code);
}

bool ListRows::readWhole()
{
    ListBlock all;
    if (!readRows(statement(QString(), true, -1, 0), {}, all)) {
        Failures::report(m_loader->failure());
        return false;
    }
    all.rows.squeeze();
    m_size = all.rows.size();
    m_blocks.clear();
    m_blocks.put(0, std::move(all));
    m_sizes.blockRows = std::max<qsizetype>(m_size, 1);
    return true;
}

bool ListRows::eachRow(const QStringList &columns,
                       const std::function<void(const QVariantList &)> &addRow) const
{
    QStringList order;
    for (const QString &column : m_query.order)
        order << name(column);
    QStringList selected;
    for (const QString &column : columns)
        selected << name(column);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(selected.join(QStringLiteral(", ")), m_query.table,
                 m_query.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_query.where,
                 order.join(QStringLiteral(", ")));
    return m_loader->eachRow(sql, m_query.values, static_cast<int>(columns.size()), addRow);
}

bool ListRows::readRows(const QString &sql, const QVariantList &key, ListBlock &block) const
{
    QList<std::pair<QString, QVariant>> values = m_query.values;
    for (int i = 0; i < key.size(); ++i)
        values.append({QStringLiteral(":list_key%1").arg(i), key.at(i)});
    return m_loader->readRows(sql, values, m_query.texts, static_cast<int>(m_query.columns.size()),
                              static_cast<int>(m_query.order.size()), block);
}

bool ListRows::read(qsizetype index, ListBlock &block) const
{
    const qsizetype start = index * m_sizes.blockRows;
    const qsizetype wanted = std::min(m_sizes.blockRows, m_size - start);
    const bool keyed = m_query.order.size() <= 2;

    // Next to a block in memory: continue from its key.
    const auto above = m_blocks.find(index - 1);
    if (keyed && above && usableKey(above->lastKey)) {
        ListBlock found;
        if (readRows(statement(afterKey(true), true, wanted, 0), above->lastKey, found) &&
            found.rows.size() == wanted) {
            block = std::move(found);
            return true;
        }
    }
    const auto below = m_blocks.find(index + 1);
    if (keyed && below && usableKey(below->firstKey)) {
        ListBlock found;
        if (readRows(statement(afterKey(false), false, wanted, 0), below->firstKey, found) &&
            found.rows.size() == wanted) {
            block = found.reversed();
            return true;
        }
    }

    // Far from every block in memory: counted from the nearer end.
    ListBlock found;
    if (start <= m_size - (start + wanted)) {
        if (!readRows(statement(QString(), true, wanted, start), {}, found))
            return false;
        block = std::move(found);
    } else {
        if (!readRows(statement(QString(), false, wanted, m_size - (start + wanted)), {}, found))
            return false;
        block = found.reversed();
    }
    return true;
}

const ListBlock *ListRows::block(qsizetype index) const
{
    if (const ListBlock *kept = m_blocks.find(index))
        return kept;
    ListBlock read;
    if (!m_failed && !this->read(index, read)) {
        m_failed = true;
        reportLater(m_loader->failure());
    }
    // What could not be read shows as empty lines, never a shorter list.
    const qsizetype wanted = std::min(m_sizes.blockRows, m_size - index * m_sizes.blockRows);
    while (read.rows.size() < wanted)
        read.rows.endRow();
    read.rows.squeeze();
    return &m_blocks.put(index, std::move(read));
}

QString ListRows::cell(qsizetype shownRow, qsizetype column) const
{
    if (shownRow < 0 || shownRow >= m_size)
        return {};
    const qsizetype index = shownRow / m_sizes.blockRows;
    return block(index)->rows.cell(shownRow - index * m_sizes.blockRows, column);
}

QStringList ListRows::row(qsizetype shownRow) const
{
    if (shownRow < 0 || shownRow >= m_size)
        return {};
    const qsizetype index = shownRow / m_sizes.blockRows;
    return block(index)->rows.row(shownRow - index * m_sizes.blockRows);
}
