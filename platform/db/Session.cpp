// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Session.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>

#include "platform/db/Backend.h"
#include "platform/db/EngineError.h"
#include "platform/db/RowStore.h"
#include "platform/db/SchemaScript.h"
#include "platform/db/SqlText.h"

namespace db {

// --- SqlStatement ------------------------------------------------------------------------------

SqlStatement::SqlStatement(std::unique_ptr<StatementImpl> impl, QStringList slotNames)
    : impl_(std::move(impl))
    , slots_(std::move(slotNames))
{}
// Defaulted here, where StatementImpl is a complete type, as destroying a unique_ptr to it
// requires.
SqlStatement::SqlStatement(SqlStatement&&) noexcept = default;
SqlStatement& SqlStatement::operator=(SqlStatement&&) noexcept = default;
SqlStatement::~SqlStatement() = default;

// `slot` counts from 0, while the message counts from 1.
SqlStatement& SqlStatement::bind(int slot, const QVariant& value)
{
    if (slot < 0 || slot >= slots_.size())
        throw EngineError(err::SqlError, QStringLiteral("No parameter %1").arg(slot + 1));
    impl_->bind(slot, value);
    return *this;
}

// A name may own several slots, so the loop goes on after a match: when slots_ is {"x", "y", "x"},
// binding x fills slots 0 and 2.
SqlStatement& SqlStatement::bind(const QString& name, const QVariant& value)
{
    bool found = false;
    for (int i = 0; i < slots_.size(); ++i)
        if (slots_[i].compare(name, Qt::CaseInsensitive) == 0) {
            impl_->bind(i, value);
            found = true;
        }
    if (!found)
        throw EngineError(err::SqlError, QStringLiteral("No parameter named %1").arg(name));
    return *this;
}

// An empty slot name marks a positional parameter. With slots_ {"", "X", ""} the first and third
// take positional values 0 and 1, and the second takes the value stored under "x", so the keys of
// params.named() have to be in lower case. A slot without a value throws, while surplus values are
// ignored.
SqlStatement& SqlStatement::bindAll(const Params& params)
{
    int positional = 0;
    for (int i = 0; i < slots_.size(); ++i) {
        if (slots_[i].isEmpty()) {
            if (positional >= params.positional().size())
                throw EngineError(err::SqlError,
                                  QStringLiteral("No value for parameter %1").arg(i + 1));
            impl_->bind(i, params.positional().at(positional++));
        } else {
            const auto it = params.named().constFind(slots_[i].toLower());
            if (it == params.named().constEnd())
                throw EngineError(err::SqlError,
                                  QStringLiteral("No value for parameter %1").arg(slots_[i]));
            impl_->bind(i, *it);
        }
    }
    return *this;
}

SqlStatement& SqlStatement::exec()
{
    impl_->execute();
    return *this;
}

bool SqlStatement::next()
{
    return impl_->next();
}

int SqlStatement::columnCount() const
{
    return impl_->columnCount();
}

const ResultColumn& SqlStatement::column(int index) const
{
    return impl_->column(index);
}

// When two columns share a name, as after a join, the first one is found.
int SqlStatement::columnIndex(const QString& name) const
{
    const int n = impl_->columnCount();
    for (int i = 0; i < n; ++i)
        if (impl_->column(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant SqlStatement::value(int index) const
{
    return impl_->value(index);
}

QVariant SqlStatement::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw EngineError(err::SqlError, QStringLiteral("No column named %1").arg(name));
    return impl_->value(i);
}

bool SqlStatement::isNull(int index) const
{
    return impl_->isNull(index);
}

// start() and finish() stay here, so a StatementImpl just adds `count` values between them.
PackedRow SqlStatement::packRow(PackedRowBuilder& builder, int count) const
{
    builder.start(count);
    impl_->packRow(builder, count);
    return builder.finish();
}

void StatementImpl::packRow(PackedRowBuilder& out, int count) const
{
    for (int i = 0; i < count; ++i)
        out.addVariant(value(i));
}

qint64 SqlStatement::affectedRows() const
{
    return impl_->affectedRows();
}

void SqlStatement::reset()
{
    impl_->reset();
}

int Result::columnIndex(const QString& name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QVariant Result::value(std::size_t row, const QString& column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throw EngineError(err::SqlError, QStringLiteral("No column named %1").arg(column));
    return rows.at(row).at(i);
}

// --- Session -----------------------------------------------------------------------------------

Session::Session(QString name)
    : name_(std::move(name))
{}

Session::~Session()
{
    close();
}

// Closes an earlier connection first, which rolls back its open transaction. When the catalog
// cannot be read the session is left closed, so a caller that catches the error does not go on
// with a connection without definitions.
void Session::open(const ConnectionParams& params)
{
    close();
    params_ = params;
    lockWait_ = params.busyTimeoutMs;
    conn_ =
        params.kind == ConnectionParams::Kind::Local ? openSqlite(params) : openPostgres(params);
    // Lets holders of prepared statements notice that their connection was replaced; RowWriter
    // keeps the number it prepared its statements under.
    ++connectionSerial_;
    // The connection calls back into this object, so the Session has to stay at its address while
    // conn_ lives.
    conn_->setColumnTypeLookup(
        [this](const QString& t, const QString& c) { return columnType(t, c); });
    try {
        loadCatalog();
    } catch (...) {
        conn_.reset();
        throw;
    }
}

// Open work is discarded, not committed, and its commit hooks are dropped unrun. An engine error
// from the rollback is swallowed because the connection goes away next, and because the destructor
// comes through here too.
void Session::close()
{
    if (conn_ && depth_ > 0) {
        try {
            conn_->rollback();
        } catch (const EngineError&) {
        }
    }
    depth_ = 0;
    commitHooks_.clear();
    conn_.reset();
    catalog_.clear();
    layerTablesReady_ = false;
    broken_.clear();
}

// Gives the other methods an error instead of a null pointer when the database is closed. broken_
// is tested first because markBroken also empties conn_, and its cause would otherwise be hidden
// behind "not open".
ConnectionImpl& Session::connection() const
{
    if (!conn_ && !broken_.isEmpty())
        throw EngineError(err::ConnectionLost,
                          QStringLiteral("The database %1 was closed because a change could not "
                                         "be undone (%2). Open it again")
                              .arg(name_, broken_));
    if (!conn_)
        throw EngineError(err::CannotConnect,
                          QStringLiteral("The database %1 is not open").arg(name_));
    return *conn_;
}

const Dialect& Session::dialect() const
{
    return connection().dialect();
}

// prepareText puts the parameters into the engine's placeholder style and gives a name for each
// slot. The names stay with the SqlStatement, as the StatementImpl binds by slot number.
SqlStatement Session::prepare(const QString& sql)
{
    PreparedText text = prepareText(sql, connection().dialect().placeholders());
    auto impl = connection().prepare(text.sql, static_cast<int>(text.slotNames.size()));
    return SqlStatement(std::move(impl), std::move(text.slotNames));
}

qint64 Session::execute(const QString& sql, const Params& params)
{
    SqlStatement st = prepare(sql);
    st.bindAll(params).exec();
    return st.affectedRows();
}

// Copies the whole result into memory. To step through a large table row by row, use prepare() and
// next().
Result Session::select(const QString& sql, const Params& params)
{
    SqlStatement st = prepare(sql);
    st.bindAll(params).exec();
    Result r;
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i)
        r.columns.push_back(st.column(i));
    while (st.next()) {
        std::vector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = st.value(i);
        r.rows.push_back(std::move(row));
    }
    return r;
}

// No row gives an invalid QVariant. RecordLock selects the constant 1 so that isValid() tells
// whether a row matched.
QVariant Session::selectValue(const QString& sql, const Params& params)
{
    SqlStatement st = prepare(sql);
    st.bindAll(params).exec();
    return st.next() && st.columnCount() > 0 ? st.value(0) : QVariant();
}

// Runs the statements without parameters and stops at the first that throws. What ran before it is
// undone only if the caller holds a transaction.
void Session::executeEach(const QStringList& statements)
{
    for (const QString& s : statements)
        connection().execute(s);
}

void Session::executeScript(const QString& script)
{
    Transaction tx(*this);
    executeEach(splitStatements(script));
    tx.commit();
}

// The script is parsed in full before the first change, so an error from the parser leaves the
// database as it was. The statements then run in script order inside one transaction, so a table
// has to come before its indexes.
void Session::runSchemaScript(const QString& script)
{
    const auto statements = parseSchemaScript(script);
    // A rollback inside a caller's transaction goes back to a savepoint and does not reload the
    // catalog. Without this copy, definitions added by createTable and createIndex would stay in
    // catalog_ after their tables were undone.
    const auto saved = catalog_;
    try {
        Transaction tx(*this);
        for (const ScriptStatement& s : statements) {
            if (const auto* ct = std::get_if<CreateTable>(&s)) {
                // Goes by name alone: an existing table with other columns is left as it is.
                if (ct->ifNotExists && tableExists(ct->table.name))
                    continue;
                createTable(ct->table);
            } else if (const auto* ci = std::get_if<CreateIndex>(&s)) {
                const TableDef* def = tableDef(ci->table);
                if (ci->ifNotExists && def && def->index(ci->index.name))
                    continue;
                createIndex(ci->table, ci->index);
            } else {
                execute(std::get<PlainSql>(s).sql);
            }
        }
        tx.commit();
    } catch (...) {
        // The transaction has been rolled back by now, as `tx` was destroyed when the exception
        // left the try block.
        catalog_ = saved;
        throw;
    }
}

// --- transactions ------------------------------------------------------------------------------

void Session::startTransaction()
{
    // depth_ counts the open levels: the first is a real transaction, the second is the savepoint
    // zolvo_sp1, the third zolvo_sp2. It grows after the statement, so a failed start leaves the
    // count as it was.
    if (depth_ == 0)
        connection().begin();
    else
        connection().execute(QStringLiteral("SAVEPOINT zolvo_sp%1").arg(depth_));
    ++depth_;
}

// Ends the innermost level. At level 1 the data is stored and the hooks run; deeper down the
// savepoint merges into the level around it. From depth_ 3 this releases zolvo_sp2, passes its
// hooks to level 2 and leaves depth_ at 2. When the engine refuses, the level is rolled back
// before the error goes on, so the caller must not roll it back again.
void Session::commit()
{
    if (depth_ == 0)
        throw EngineError(err::General, QStringLiteral("No transaction to commit"));
    if (depth_ == 1) {
        try {
            connection().commit();
        } catch (...) {
            // A refused COMMIT may leave the engine inside the transaction (SQLite when busy):
            // end it, so that the next unit of work starts afresh and nothing is lost later.
            abandonLevel();
            throw;
        }
        // Lowered before the hooks run, so a hook may start a transaction of its own, and
        // onCommit() called from a hook acts at once.
        --depth_;
        runCommitHooks();
        return;
    }
    try {
        connection().execute(QStringLiteral("RELEASE SAVEPOINT zolvo_sp%1").arg(depth_ - 1));
    } catch (...) {
        abandonLevel();
        throw;
    }
    for (CommitHook& h : commitHooks_)
        if (h.depth == depth_)
            h.depth = depth_ - 1; // now part of the enclosing transaction
    --depth_;
}

void Session::runCommitHooks()
{
    // Moved out first, so that a hook that commits or adds another hook does not change the list
    // being walked.
    auto hooks = std::move(commitHooks_);
    commitHooks_.clear();
    // The data is stored by now: a hook that fails must not make the commit look failed.
    for (const CommitHook& h : hooks) {
        try {
            h.action();
        } catch (const std::exception& e) {
            qWarning("%s: an action after commit failed: %s", qUtf8Printable(name_), e.what());
        }
    }
}

// Outside a transaction the action runs at once. Otherwise it waits for the outermost commit, and
// it is dropped when its own level or one around it is rolled back.
void Session::onCommit(std::function<void()> action)
{
    if (depth_ == 0)
        action();
    else
        commitHooks_.push_back({depth_, std::move(action)});
}

void Session::rollback()
{
    if (depth_ == 0)
        return;
    // Takes the hooks of this level, including those handed up from released savepoints. Hooks of
    // outer levels have a smaller depth and stay.
    std::erase_if(commitHooks_, [this](const CommitHook& h) { return h.depth >= depth_; });
    // Lowered before the statements, which makes depth_ the number of the savepoint: from 3 it
    // goes to 2, and zolvo_sp2 is undone.
    --depth_;
    try {
        if (depth_ == 0) {
            connection().rollback();
        } else {
            connection().execute(QStringLiteral("ROLLBACK TO SAVEPOINT zolvo_sp%1").arg(depth_));
            // ROLLBACK TO undoes the work but keeps the savepoint itself, so it has to be released
            // as well.
            connection().execute(QStringLiteral("RELEASE SAVEPOINT zolvo_sp%1").arg(depth_));
        }
    } catch (const EngineError& e) {
        markBroken(e);
        throw;
    }
    if (depth_ == 0)
        loadCatalog(); // DDL of the transaction is gone too
}

// Gives commit() a rollback whose engine error does not replace the one it is about to rethrow.
void Session::abandonLevel()
{
    try {
        rollback();
    } catch (const EngineError&) {
        // markBroken has closed the connection; the caller passes on the first error.
    }
}

void Session::markBroken(const EngineError& cause)
{
    // The engine's state is unknown now. Closing the connection rolls back whatever is left;
    // the next call says why the database is closed instead of working on a half-undone change.
    broken_ = cause.message();
    // With depth_ at 0, outer Transaction objects still on the stack find nothing to roll back
    // when they are destroyed.
    depth_ = 0;
    commitHooks_.clear();
    conn_.reset();
    catalog_.clear();
    layerTablesReady_ = false;
}

Transaction::Transaction(Session& session)
    : session_(session)
{
    session_.startTransaction();
}

// Undoes a transaction that was neither committed nor rolled back, which is how an exception on
// the way takes back the work. The error is logged because an exception leaving a destructor would
// end the program.
Transaction::~Transaction()
{
    if (open_) {
        try {
            session_.rollback();
        } catch (const std::exception& e) {
            // The session has closed its connection and reports this on its next use.
            qWarning("A rollback failed: %s", e.what());
        }
    }
}

// open_ goes false first because Session::commit rolls back its own level when it fails. If it
// stayed true, the destructor would roll back once more and hit the enclosing level.
void Transaction::commit()
{
    if (open_) {
        open_ = false;
        session_.commit();
    }
}

// Clears open_ first for the same reason as commit(): Session::rollback gives up the level even
// when the engine reports an error.
void Transaction::rollback()
{
    if (open_) {
        open_ = false;
        session_.rollback();
    }
}

// Locks a row by its key inside tx_. `waitMs` applies while the lock is taken; the session's own
// wait is put back afterwards, also on an EngineError. keyColumns must not be empty, or the WHERE
// clause has no condition. A value missing from keyValues is bound as null.
RecordLock::RecordLock(Session& session, const QString& table, const QStringList& keyColumns,
                       const QVariantList& keyValues, int waitMs)
{
    const int wait = session.lockWait();
    session.setLockWait(waitMs);
    try {
        tx_.emplace(session);
        QStringList where;
        Params params;
        for (int i = 0; i < keyColumns.size(); ++i) {
            where << quoteIdentifier(keyColumns[i]) + QStringLiteral(" = ?");
            params.add(keyValues.value(i));
        }
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2%3")
                                .arg(quoteIdentifier(table), where.join(QStringLiteral(" AND ")),
                                     session.dialect().lockRows(waitMs == 0));
        // A row that is no longer there gives exists_ false, not an error.
        exists_ = session.selectValue(sql, params).isValid();
        session.setLockWait(wait);
    } catch (const EngineError& e) {
        // Ended before the connection is used again, because PostgreSQL refuses further statements
        // in a transaction once one has failed.
        tx_.reset();
        session.setLockWait(wait);
        if (e.errorNumber() == err::RecordLocked)
            throw EngineError(err::RecordLocked, session.dialect().lockRefused(), e.detail());
        throw;
    }
}

// --- catalog -----------------------------------------------------------------------------------

void Session::ensureLayerTables()
{
    if (layerTablesReady_)
        return;
    Transaction tx(*this);
    executeEach(connection().dialect().createLayerTables());
    tx.commit();
    // Set after the commit, so a failed creation is tried again on the next call. When the
    // outermost transaction is rolled back, loadCatalog sets the flag anew from what the database
    // holds.
    layerTablesReady_ = true;
}

// Reads the definitions anew, so pointers given out by tableDef become invalid. A database without
// the catalog table leaves catalog_ empty, which is no error.
void Session::loadCatalog()
{
    catalog_.clear();
    missed_.clear();
    // The connection may ask columnType about the columns of the statements below, and tableDef
    // would then start a second load inside this one. The guard clears the flag on an exception
    // too.
    loadingCatalog_ = true;
    const auto done = qScopeGuard([this] { loadingCatalog_ = false; });
    const QStringList tables = connection().tableNames();
    bool hasCatalog = false;
    {
        // The catalog table is hidden from tableNames(); ask for it directly.
        const QString probe =
            connection().dialect().engine() == Engine::Sqlite
                ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '_zolvo_catalog'")
                : QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                                 "current_schema() AND tablename = '_zolvo_catalog'");
        auto st = connection().prepare(probe, 0);
        st->execute();
        hasCatalog = st->next() && st->value(0).toInt() > 0;
    }
    layerTablesReady_ = hasCatalog;
    if (!hasCatalog)
        return;
    auto st = connection().prepare(
        QStringLiteral("SELECT table_name, definition FROM %1").arg(quoteIdentifier(kCatalogTable)),
        0);
    st->execute();
    while (st->next()) {
        const QString def = st->value(1).toString();
        // setUserVersion can add a row that has a version but no definition.
        if (def.isEmpty())
            continue;
        TableDef t = TableDef::fromJson(QJsonDocument::fromJson(def.toUtf8()).object());
        catalog_[catalogKey(st->value(0).toString())] = std::move(t);
    }
}

// With `replace` the definition alone is updated, and the version, description and format columns
// are left to their own setters. catalog_ changes last, once the database has accepted the row.
// The methods below call this inside their transaction, so that a table and its definition change
// together.
void Session::writeCatalog(const TableDef& def, bool replace)
{
    ensureLayerTables();
    const QString json =
        QString::fromUtf8(QJsonDocument(def.toJson()).toJson(QJsonDocument::Compact));
    if (replace) {
        execute(QStringLiteral("UPDATE %1 SET definition = ? WHERE table_name = ?")
                    .arg(quoteIdentifier(kCatalogTable)),
                {json, def.name});
    } else {
        execute(QStringLiteral("INSERT INTO %1 (table_name, user_major, user_minor, description, "
                               "table_format, definition) VALUES (?, ?, ?, ?, '4.00', ?)")
                    .arg(quoteIdentifier(kCatalogTable)),
                {def.name, def.userMajor, def.userMinor, def.description, json});
    }
    catalog_[catalogKey(def.name)] = def;
}

const ColumnDef* Session::columnType(const QString& table, const QString& column)
{
    const TableDef* def = tableDef(table);
    return def ? def->column(column) : nullptr;
}

QStringList Session::tableNames()
{
    return connection().tableNames();
}

// Asks the engine and not catalog_, so a table without a stored definition counts too.
bool Session::tableExists(const QString& table)
{
    for (const QString& t : connection().tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The pointer leads into catalog_ and is valid until the entry is erased or the catalog reloaded,
// so methods that alter a table work on a copy. Null means that no definition is stored, though
// the table may exist.
const TableDef* Session::tableDef(const QString& table)
{
    auto it = catalog_.find(catalogKey(table));
    // An unknown name costs one reload; missed_ then remembers it, so that asking again does not
    // read the catalog each time. The name goes in after the reload because loadCatalog empties
    // missed_. A table created later is found in catalog_ before missed_ is looked at.
    if (it == catalog_.end() && conn_ && !loadingCatalog_ && !missed_.contains(catalogKey(table))) {
        // Another session may have created the table since the catalog was read.
        loadCatalog();
        it = catalog_.find(catalogKey(table));
        if (it == catalog_.end())
            missed_.insert(catalogKey(table));
    }
    return it == catalog_.end() ? nullptr : &it->second;
}

// `def` starts without indexes because createIndex adds each one to the stored definition and
// throws for a name already there. writeCatalog has to come before that loop, as createIndex finds
// the table through tableDef.
void Session::createTable(const TableDef& table)
{
    ensureLayerTables();
    if (tableExists(table.name))
        throw EngineError(err::SqlError, QStringLiteral("Table %1 already exists").arg(table.name));
    TableDef def = table;
    def.indexes.clear();
    Transaction tx(*this);
    executeEach(connection().dialect().createTable(def));
    executeEach(connection().dialect().sizeChecks(def));
    writeCatalog(def, false);
    for (const IndexDef& i : table.indexes)
        createIndex(table.name, i);
    tx.commit();
}

void Session::createIndex(const QString& table, const IndexDef& index)
{
    const TableDef* current = tableDef(table);
    if (!current)
        throw EngineError(err::TableNotFound, QStringLiteral("Table %1 does not exist").arg(table));
    TableDef def = *current;
    if (def.index(index.name))
        throw EngineError(err::SqlError,
                          QStringLiteral("Index %1 of %2 already exists").arg(index.name, table));
    IndexDef idx = index;
    // Replaces each name by the column's declared spelling, because dropColumn and renameColumn
    // compare index columns exactly: "name" becomes "Name" if the column was declared so. RecordID
    // may be indexed without a ColumnDef.
    for (QString& c : idx.columns) {
        const ColumnDef* col = def.column(c);
        if (!col && c != kRecordIdColumn)
            throw EngineError(
                err::SqlError,
                QStringLiteral("Index %1: no column %2 in %3").arg(index.name, c, table));
        if (col)
            c = col->name;
    }
    Transaction tx(*this);
    connection().execute(connection().dialect().createIndex(def, idx));
    def.indexes.append(idx);
    writeCatalog(def, true);
    tx.commit();
}

// An index that is missing from the definition is left to the engine's statement to accept or
// refuse.
void Session::dropIndex(const QString& table, const QString& index)
{
    const TableDef* current = tableDef(table);
    if (!current)
        throw EngineError(err::TableNotFound, QStringLiteral("Table %1 does not exist").arg(table));
    TableDef def = *current;
    Transaction tx(*this);
    connection().execute(connection().dialect().dropIndex(def.name, index));
    def.indexes.removeIf(
        [&](const IndexDef& i) { return i.name.compare(index, Qt::CaseInsensitive) == 0; });
    writeCatalog(def, true);
    tx.commit();
}

// Also handles a table without a definition: `def` is null then and the caller's spelling is used.
void Session::dropTable(const QString& table)
{
    Transaction tx(*this);
    const TableDef* def = tableDef(table);
    const QString name = def ? def->name : table;
    executeEach(connection().dialect().dropTable(name, def));
    // Without the layer tables there is no catalog row to delete, and the statement would fail.
    if (layerTablesReady_)
        execute(QStringLiteral("DELETE FROM %1 WHERE lower(table_name) = lower(?)")
                    .arg(quoteIdentifier(kCatalogTable)),
                {name});
    catalog_.erase(catalogKey(table));
    tx.commit();
}

void Session::addColumn(const QString& table, const ColumnDef& column)
{
    const TableDef* current = tableDef(table);
    if (!current)
        throw EngineError(err::TableNotFound, QStringLiteral("Table %1 does not exist").arg(table));
    TableDef def = *current;
    if (def.column(column.name))
        throw EngineError(err::SqlError,
                          QStringLiteral("Column %1 already exists").arg(column.name));
    Transaction tx(*this);
    executeEach(connection().dialect().addColumn(def.name, column));
    // sizeChecks works from the whole definition, so the new column has to be in `def` before it
    // is called.
    def.columns.append(column);
    executeEach(connection().dialect().sizeChecks(def));
    writeCatalog(def, true);
    tx.commit();
}

void Session::redefineColumn(const QString& table, const ColumnDef& column)
{
    const TableDef* current = tableDef(table);
    if (!current || !current->column(column.name))
        throw EngineError(err::SqlError,
                          QStringLiteral("No column %1 in %2").arg(column.name, table));
    TableDef def = *current;
    ColumnDef col = column;
    // Keeps the stored spelling, so a call in other letter case does not rename the column, and
    // the exact comparison below finds it.
    col.name = def.column(column.name)->name;
    Transaction tx(*this);
    executeEach(connection().dialect().redefineColumn(def.name, col));
    for (ColumnDef& c : def.columns)
        if (c.name == col.name)
            c = col;
    executeEach(connection().dialect().sizeChecks(def));
    writeCatalog(def, true);
    tx.commit();
}

// Indexes on the column go first, since SQLite refuses to drop a column that an index still uses.
// The size checks are taken off before the change and built again from the definition without the
// column.
void Session::dropColumn(const QString& table, const QString& column)
{
    const TableDef* current = tableDef(table);
    if (!current || !current->column(column))
        throw EngineError(err::SqlError, QStringLiteral("No column %1 in %2").arg(column, table));
    TableDef def = *current;
    const QString name = def.column(column)->name;
    Transaction tx(*this);
    for (const IndexDef& i : def.indexes)
        if (i.columns.contains(name))
            connection().execute(connection().dialect().dropIndex(def.name, i.name));
    def.indexes.removeIf([&](const IndexDef& i) { return i.columns.contains(name); });
    executeEach(connection().dialect().dropSizeChecks(def.name));
    executeEach(connection().dialect().dropColumn(def.name, name));
    def.columns.removeIf([&](const ColumnDef& c) { return c.name == name; });
    executeEach(connection().dialect().sizeChecks(def));
    writeCatalog(def, true);
    tx.commit();
}

// Renames the column in the table and then in the columns, indexes and primary key of the copy, so
// that the stored definition agrees with the table. The size checks are removed first and rebuilt
// from the changed definition.
void Session::renameColumn(const QString& table, const QString& from, const QString& to)
{
    const TableDef* current = tableDef(table);
    if (!current || !current->column(from))
        throw EngineError(err::SqlError, QStringLiteral("No column %1 in %2").arg(from, table));
    TableDef def = *current;
    const QString name = def.column(from)->name;
    Transaction tx(*this);
    executeEach(connection().dialect().dropSizeChecks(def.name));
    executeEach(connection().dialect().renameColumn(def.name, name, to));
    for (ColumnDef& c : def.columns)
        if (c.name == name)
            c.name = to;
    for (IndexDef& i : def.indexes)
        for (QString& c : i.columns)
            if (c == name)
                c = to;
    // Escaped and anchored at both ends, so that a whole name has to match: renaming No to Number
    // leaves OrderNo alone.
    def.primaryKey.replaceInStrings(
        QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$')),
        to);
    executeEach(connection().dialect().sizeChecks(def));
    writeCatalog(def, true);
    tx.commit();
}

// Read from the catalog row, since the JSON definition holds no version. A default TableVersion is
// returned when there is no row or no catalog table.
TableVersion Session::userVersion(const QString& table)
{
    if (!layerTablesReady_)
        return {};
    const Result r = select(QStringLiteral("SELECT user_major, user_minor FROM %1 WHERE "
                                           "lower(table_name) = lower(?)")
                                .arg(quoteIdentifier(kCatalogTable)),
                            {table});
    if (r.rows.empty())
        return {};
    return {r.rows[0][0].toInt(), r.rows[0][1].toInt()};
}

void Session::setUserVersion(const QString& table, TableVersion version)
{
    if (!tableExists(table))
        throw EngineError(err::TableNotFound, QStringLiteral("Table %1 does not exist").arg(table));
    ensureLayerTables();
    const qint64 n = execute(QStringLiteral("UPDATE %1 SET user_major = ?, user_minor = ? WHERE "
                                            "lower(table_name) = lower(?)")
                                 .arg(quoteIdentifier(kCatalogTable)),
                             {version.major, version.minor, table});
    // A table can exist in the engine without a catalog row. The row added here has no definition,
    // and loadCatalog passes over it.
    if (n == 0)
        execute(QStringLiteral("INSERT INTO %1 (table_name, user_major, user_minor, table_format) "
                               "VALUES (?, ?, ?, '4.00')")
                    .arg(quoteIdentifier(kCatalogTable)),
                {table, version.major, version.minor});
}

QString Session::tableDescription(const QString& table)
{
    if (!layerTablesReady_)
        return {};
    return selectValue(QStringLiteral("SELECT description FROM %1 WHERE lower(table_name) = "
                                      "lower(?)")
                           .arg(quoteIdentifier(kCatalogTable)),
                       {table})
        .toString();
}

void Session::setTableDescription(const QString& table, const QString& description)
{
    // For a table that had no row, this stores the default TableVersion.
    setUserVersion(table, userVersion(table)); // makes sure the row exists
    execute(QStringLiteral("UPDATE %1 SET description = ? WHERE lower(table_name) = lower(?)")
                .arg(quoteIdentifier(kCatalogTable)),
            {description, table});
}

// Without a row or with an empty entry, this gives the same value that writeCatalog and
// setUserVersion store in new rows.
QString Session::tableFormat(const QString& table)
{
    if (!layerTablesReady_)
        return QStringLiteral("4.00");
    const QVariant v =
        selectValue(QStringLiteral("SELECT table_format FROM %1 WHERE lower(table_name) = lower(?)")
                        .arg(quoteIdentifier(kCatalogTable)),
                    {table});
    return v.toString().isEmpty() ? QStringLiteral("4.00") : v.toString();
}

void Session::setTableFormat(const QString& table, const QString& format)
{
    // Creates the row when there is none; the UPDATE below would otherwise change nothing and
    // report no error.
    setUserVersion(table, userVersion(table));
    execute(QStringLiteral("UPDATE %1 SET table_format = ? WHERE lower(table_name) = lower(?)")
                .arg(quoteIdentifier(kCatalogTable)),
            {format, table});
}

// --- locks and upkeep --------------------------------------------------------------------------

bool Session::tryExclusiveUse()
{
    return connection().tryExclusiveUse();
}

bool Session::holdExclusiveUse()
{
    return connection().holdExclusiveUse();
}

// Tests conn_ directly because a release after the database was closed is no error, while
// connection() would throw.
void Session::releaseExclusiveUse()
{
    if (conn_)
        conn_->releaseExclusiveUse();
}

void Session::setStatementTrace(std::function<void(const QString& sql)> trace)
{
    connection().setStatementTrace(std::move(trace));
}

QStringList LocalDatabaseTables(const QString& folder)
{
    return readLocalTableNames(folder);
}

// Remembers the value, which RecordLock reads through lockWait() to restore the wait after its
// own.
void Session::setLockWait(int milliseconds)
{
    lockWait_ = milliseconds;
    connection().setLockWait(milliseconds);
}

// An empty list means that no problem was found. SQLite answers with the single row "ok" for a
// sound file and otherwise with rows that describe problems. On PostgreSQL a failed count comes
// out as an exception, not as an entry in the list.
QStringList Session::checkIntegrity()
{
    QStringList problems;
    if (dialect().engine() == Engine::Sqlite) {
        const Result r = select(QStringLiteral("PRAGMA integrity_check"));
        for (const auto& row : r.rows)
            if (row[0].toString() != QLatin1String("ok"))
                problems << row[0].toString();
    } else {
        // The server keeps its own files sound; a damaged page surfaces as an error on use.
        for (const QString& t : tableNames())
            select(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(t)));
    }
    return problems;
}

// REINDEX rebuilds the indexes from the table's rows, so it mends damage confined to the indexes.
// On SQLite a second check follows if the first found problems; if that fails too, TableCorrupt is
// thrown with its first message as the detail.
void Session::repairTable(const QString& table, const Progress& progress)
{
    if (!tableExists(table))
        throw EngineError(err::TableNotFound, QStringLiteral("Table %1 does not exist").arg(table));
    if (progress)
        progress(0);
    const QString name = tableDef(table) ? tableDef(table)->name : table;
    if (dialect().engine() == Engine::Sqlite) {
        const Result check =
            select(QStringLiteral("PRAGMA integrity_check(%1)").arg(quoteIdentifier(name)));
        if (progress)
            progress(40);
        // Exactly one row reading "ok" counts as sound, so an empty answer counts as damaged.
        const bool sound =
            check.rows.size() == 1 && check.rows[0][0].toString() == QLatin1String("ok");
        connection().execute(QStringLiteral("REINDEX %1").arg(quoteIdentifier(name)));
        if (progress)
            progress(80);
        if (!sound) {
            const Result again =
                select(QStringLiteral("PRAGMA integrity_check(%1)").arg(quoteIdentifier(name)));
            if (!(again.rows.size() == 1 && again.rows[0][0].toString() == QLatin1String("ok")))
                throw EngineError(
                    err::TableCorrupt,
                    QStringLiteral("Table %1 is damaged and cannot be repaired").arg(name),
                    again.rows.empty() ? QString() : again.rows[0][0].toString());
        }
    } else {
        connection().execute(QStringLiteral("REINDEX TABLE %1").arg(quoteIdentifier(name)));
        if (progress)
            progress(80);
    }
    if (progress)
        progress(100);
}

// Neither engine can run VACUUM inside a transaction; for SQLite this is tested here, while
// PostgreSQL refuses it by itself. On SQLite, VACUUM rewrites the whole database file, and ANALYZE
// alone is limited to the named table.
void Session::optimizeTable(const QString& table)
{
    const QString name = tableDef(table) ? tableDef(table)->name : table;
    if (dialect().engine() == Engine::Sqlite) {
        if (inTransaction())
            throw EngineError(err::General, QStringLiteral("Cannot optimize inside a transaction"));
        connection().execute(QStringLiteral("VACUUM"));
        connection().execute(QStringLiteral("ANALYZE %1").arg(quoteIdentifier(name)));
    } else {
        connection().execute(QStringLiteral("VACUUM ANALYZE %1").arg(quoteIdentifier(name)));
    }
}

} // namespace db
