// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/URecordImport.h"

#include <functional>
#include <map>
#include <optional>

#include <QHash>
#include <QSet>

#include "company/UDBUtilities.h"
#include "company/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"
#include "platform/db/EngineError.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlText.h"
#include "records/UdmodRecords.h"

namespace {

// Turns rows of text into customer, vendor or item records held in memory, then writes them in one
// go. Building the import resolves the field mapping and a template of defaults. A run next
// fetches the stored rows the file could match or collide with, then applies the file row by row
// to those copies, keeping a folded-value index in step so that later rows see earlier ones.
// Review shows the touched records and Store writes them. Store must come after the run, and it
// checks names and IDs against the database again because other sessions may have written
// meanwhile.
const QString kID = QStringLiteral("ID");
const QString kName = QStringLiteral("Name");
const QString kProductID = QStringLiteral("ProductID");
const QString kAddress = QStringLiteral("Address");
const QString kReviewTable = QStringLiteral("ImportReview");
// Upper limit on values bound in one IN list; 1200 texts go out as 500, 500 and 200.
constexpr int kBatch = 500;

// Drops trailing white space of any kind, tabs included, but keeps leading blanks, so " ab" and
// "ab" stay different keys.
QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Keys compare as the windows' uniqueness tests do: trailing blanks and letter case ignored.
QString fold(const QString& s)
{
    return trimmedRight(s).toCaseFolded();
}

// Decides how readMatches looks a text up: by equality in the database, or by prefix with the
// comparison done here.
bool isAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// A number of the file: "," groups thousands, "$" is the currency sign.
std::optional<double> numberOf(QString text)
{
    // The signs go wherever they stand: "$1,234.50" is parsed as 1234.5. An empty text fails to
    // parse and gives nullopt, not zero.
    text.remove(QLatin1Char(',')).remove(QLatin1Char('$')).remove(QLatin1Char(' '));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The order is a contract: a part's position here is its slot in addressSource_ and its index in
// addressLines.
const QStringList kAddressParts{importfield::Street, importfield::City, importfield::State,
                                importfield::PostCode, importfield::Country};

// Gives exactly three lines, empty ones included, so that callers can still tell which line is
// which. Parts S, C, "", P, X give "S", "C P", "X"; a list that is too short counts as having
// empty parts.
QStringList addressLines(const QStringList& parts)
{
    QStringList middle;
    for (int i = 1; i <= 3; ++i)
        if (!parts.value(i).isEmpty())
            middle << parts.value(i);
    return {parts.value(0), middle.join(QLatin1Char(' ')), parts.value(4)};
}

// Holds references to the records module and its session, so both must outlive the import. Until
// Store runs, changes exist only in records_.
class TRecordImport final : public TStagedImport {
public:
    TRecordImport(TdmodRecords& records, TImportPlan plan)
        : owner_(records)
        , main2_(records.main2())
        , session_(main2_.dbMainSession())
        , plan_(std::move(plan))
        , items_(plan_.List == TExchangeList::Inventory)
        , type_(plan_.List == TExchangeList::Vendors ? TdmodRecords::kVendor
                                                     : TdmodRecords::kCustomer)
        , review_(main2_.memoryTables())
    {
        table_ = items_ ? QStringLiteral("InvtList") : QStringLiteral("Recipient");
        const db::TableDef* def = session_.tableDef(table_);
        if (!def)
            throw db::EngineError(db::err::General,
                                  QStringLiteral("The table %1 does not exist").arg(table_));
        def_ = *def;
        // Blob and graphic columns are left out of columns_, so they are neither read, mapped nor
        // handed to the writer. money_ grows in step with columns_ and shares its positions.
        for (const db::ColumnDef& c : def_.columns)
            if (c.type != db::FieldType::Blob && c.type != db::FieldType::Graphic) {
                columns_ << c.name;
                money_.push_back(c.type == db::FieldType::Money);
            }
        uniqueColumn_ = column(items_ ? kProductID : kName);
        // With Append, -1 switches matching off and each row is treated as new. The other modes
        // cannot work without a key, hence the exception below.
        keyColumn_ = plan_.Mode == TImportMode::Append ? -1 : column(plan_.KeyField);
        if (plan_.Mode != TImportMode::Append && keyColumn_ < 0)
            throw db::EngineError(db::err::General, QStringLiteral("No key field to match on"));
        for (int i = 0; i < plan_.Fields.size(); ++i) {
            const QString& f = plan_.Fields.at(i);
            if (f.isEmpty())
                continue;
            // Address parts are no columns of their own; they are kept apart and joined in
            // importRow. A field that is neither a part nor a column is ignored.
            if (const int part = kAddressParts.indexOf(f); part >= 0)
                addressSource_[part] = i;
            else if (const int c = column(f); c >= 0)
                mapped_.push_back({i, c});
        }
        makeTemplate();
    }

    ~TRecordImport() override
    {
        // The review's rows live in the catalog of the session's memory tables: gone with it.
        review_.close();
        // The table exists only if Review was called, and it must be closed before it is dropped.
        if (main2_.memoryTables().exists(kReviewTable))
            main2_.memoryTables().dropTable(kReviewTable);
    }

    // Expects to be called once, before Review and Store. A failing row is noted in Errors and the
    // rest go on.
    void run(const std::vector<QStringList>& rows)
    {
        SourceRows = static_cast<int>(rows.size());
        fetchStored(rows);
        int number = plan_.FirstRowNumber;
        for (const QStringList& row : rows) {
            // importRow works on a copy and changes records_ only after its last check, so a row
            // that throws leaves no half-applied record behind.
            try {
                importRow(row);
            } catch (const std::exception& e) {
                Errors << QStringLiteral("Row %1: %2").arg(number).arg(core::userMessage(e));
            }
            // Counts failed and skipped rows too, so that the number stays that of the source:
            // with a first number of 2, the third row is reported as 4.
            ++number;
        }
        // Added rows are not in the database yet, so adding them to the stored count does not
        // count them twice.
        TotalAfter = storedCount() + Added;
    }

    db::Dataset& Review() override
    {
        // Built on the first call and reused afterwards; the table is a copy, so records_ stays
        // what Store writes.
        if (!review_.isActive()) {
            db::TableDef def = def_;
            def.name = kReviewTable;
            def.indexes.clear();
            def.primaryKey.clear(); // the rows in the file's order
            def.columns.clear();
            // Same columns in the same order as columns_, because the values are pushed by
            // position.
            for (const QString& c : columns_)
                def.columns << *def_.column(c);
            review_.setTableName(kReviewTable);
            review_.createTable(def);
            auto& rows = main2_.memoryTables().rows(kReviewTable);
            for (const Record& r : records_)
                if (r.touched)
                    rows.push_back(r.values);
            review_.open();
        }
        return review_;
    }

    // Any exception leaves before the commit and before DatabaseModified is set. Records the file
    // did not touch take part in the name check but are not written.
    void Store() override
    {
        db::Transaction tx(session_);
        // Done inside the transaction and ahead of the look-up below, so that the check and the
        // writes follow it.
        if (!items_)
            owner_.LockRecipientNames(type_);
        // Another user may have stored one of these names since the run.
        QSet<QString> known;
        // The IDs in known belong to rows the run already judged. A stored row with a wanted name
        // but an unknown ID has therefore appeared since, or was not fetched.
        QSet<QString> wantedKeys;
        std::vector<QString> wanted;
        for (const Record& r : records_) {
            known.insert(r.values[0].toString());
            if (r.touched) {
                wanted.push_back(r.values[uniqueColumn_].toString());
                wantedKeys.insert(fold(wanted.back()));
            }
        }
        for (const auto& [id, value] : storedMatches(uniqueColumn_, wanted))
            if (!known.contains(id) && wantedKeys.contains(fold(value)))
                throw db::EngineError(db::err::General, duplicateMessage(trimmedRight(value)));
        // Comes before the first write, since a changed ID must be in place when its row is
        // inserted.
        makeIDsUnique();
        db::RowWriter writer(session_, def_, columns_);
        // One time for the whole import, so all its rows carry the same stamp.
        const QDateTime now = QDateTime::currentDateTime();
        for (Record& r : records_) {
            if (!r.touched)
                continue;
            // An empty original means a new row; a matched row keeps its stored creation time.
            if (r.original.empty())
                r.values[column(QStringLiteral("Created"))] = now;
            r.values[column(QStringLiteral("LastEditedBy"))] = main2_.CurrentUser.UserName;
            r.values[column(QStringLiteral("LastEdited"))] = now;
            try {
                // A null first argument marks a row without a stored state; otherwise the writer
                // gets both the stored and the new values.
                writer.write(r.original.empty() ? nullptr : &r.original, &r.values);
            } catch (const db::EngineError& e) {
                // A General error already carries a message for the user; other numbers are turned
                // into one by SaveErrorMessage. Number and detail are passed on unchanged.
                throw db::EngineError(e.errorNumber(),
                                      e.errorNumber() == db::err::General
                                          ? e.message()
                                          : SaveErrorMessage(e.errorNumber()),
                                      e.detail());
            }
        }
        tx.commit();
        main2_.DatabaseModified = true;
    }

private:
    // An empty original is the sole mark of a new row, and it stays empty even when a later row of
    // the file updates that record, so the record is still inserted.
    struct Record {
        std::vector<QVariant> values;   // by columns_, ID first
        std::vector<QVariant> original; // as stored; empty for a new row
        // Set once a row of the file has been applied. Stored rows fetched only for comparison
        // stay false and are neither shown nor written.
        bool touched = false;
    };

    // Position in columns_, letter case ignored, or -1 if absent; index and unindex take -1 as
    // nothing to do.
    int column(const QString& name) const
    {
        for (int i = 0; i < columns_.size(); ++i)
            if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QString duplicateMessage(const QString& value) const
    {
        return items_ ? TdmodRecords::DuplicateProductIDMessage(value)
                      : TdmodRecords::DuplicateNameMessage(type_, value);
    }

    // A new row as the window's dataset gives it: its defaults and stamps.
    void makeTemplate()
    {
        // The defaults are filled in by the same routines on a scratch memory table, whose
        // appended row is read and then cancelled.
        const QString name = QStringLiteral("ImportTemplate");
        db::TableDef def = def_;
        def.name = name;
        def.indexes.clear();
        db::MemoryTable t(main2_.memoryTables());
        t.setTableName(name);
        t.createTable(def);
        t.open();
        // Set before the new-record call below, so that the value is there when the defaults are
        // filled in.
        owner_.ImportSubGroupID = plan_.SubGroupID;
        t.append();
        if (items_)
            owner_.qInvtListImportNewRecord(t);
        else
            owner_.RecipientNewRecord(t, type_);
        main2_.StampAudit(t);
        template_.resize(static_cast<std::size_t>(columns_.size()));
        for (int i = 0; i < columns_.size(); ++i)
            template_[i] = t.value(columns_.at(i));
        t.cancel();
        t.close();
        // Dropped so that the next import can create a table of this name again.
        main2_.memoryTables().dropTable(name);
        // Values, templates and fetched rows are all addressed with ID at position 0, so another
        // layout must stop the import here.
        if (columns_.value(0).compare(kID, Qt::CaseInsensitive) != 0)
            throw db::EngineError(db::err::General, QStringLiteral("Unexpected table layout"));
    }

    // Identifiers are six random characters a day: among many thousand new rows two may meet,
    // so each is drawn again until no other new row, nor a stored one, has it.
    QString freshID()
    {
        QString id;
        // Compares with IDs drawn in this import only; makeIDsUnique does the check against stored
        // rows. Discarded IDs stay in newIDs_ and are not drawn twice.
        do
            id = NewRecordID();
        while (newIDs_.contains(id));
        newIDs_.insert(id);
        return id;
    }
    void makeIDsUnique()
    {
        // Only new rows may change their ID; a matched row's ID identifies the stored record.
        std::vector<Record*> fresh;
        for (Record& r : records_)
            if (r.touched && r.original.empty())
                fresh.push_back(&r);
        // Each round asks only about IDs drawn in the round before. If 3 of 1200 are taken, the
        // second round looks up 3, and the loop ends when none is taken.
        while (!fresh.empty()) {
            QSet<QString> taken;
            for (std::size_t from = 0; from < fresh.size(); from += kBatch) {
                const std::size_t n = std::min<std::size_t>(kBatch, fresh.size() - from);
                QStringList marks;
                db::Params params;
                for (std::size_t i = 0; i < n; ++i) {
                    marks << QStringLiteral("?");
                    params.add(fresh[from + i]->values[0]);
                }
                db::SqlStatement& st = statement(
                    QStringLiteral("SELECT \"ID\" FROM %1 WHERE \"ID\" IN (%2)")
                        .arg(db::quoteIdentifier(table_), marks.join(QStringLiteral(", "))));
                st.bindAll(params).exec();
                while (st.next())
                    taken.insert(st.value(0).toString());
                // The statement is cached and may serve the next batch, so it is reset after its
                // rows are read.
                st.reset();
            }
            std::vector<Record*> again;
            for (Record* r : fresh)
                if (taken.contains(r->values[0].toString())) {
                    r->values[0] = freshID();
                    again.push_back(r);
                }
            fresh.swap(again);
        }
    }

    // The look-ups of a batch share one prepared statement.
    db::SqlStatement& statement(const QString& sql)
    {
        // The SQL text is the key: full batches share one text, while a shorter last batch has its
        // own. References into a std::map stay valid when more statements are added.
        auto it = statements_.find(sql);
        if (it == statements_.end())
            it = statements_.emplace(sql, session_.prepare(sql)).first;
        return it->second;
    }

    // Customers and vendors share the Recipient table, so their queries are limited to one type;
    // items need no limit, and "1 = 1" lets callers append AND.
    QString where() const
    {
        return items_ ? QStringLiteral("1 = 1") : QStringLiteral("\"Type\" = %1").arg(type_);
    }

    int storedCount()
    {
        return session_
            .selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                             .arg(db::quoteIdentifier(table_), where()))
            .toInt();
    }

    // Lists the columns in the order of columns_, which lets result column i be stored as value i.
    QString selectList() const
    {
        QStringList cols;
        for (const QString& c : columns_)
            cols << db::quoteIdentifier(c);
        return cols.join(QStringLiteral(", "));
    }

    // Stored rows whose column equals one of the texts, letter case ignored: found by the
    // column's folded index, a batch of texts at a time, so that the work follows the file and
    // not the table. Each match is handed over as its full row.
    void readMatches(int col, const std::vector<QString>& texts,
                     const std::function<void(std::vector<QVariant>&&)>& add)
    {
        const db::Dialect& d = session_.dialect();
        const QString c = db::quoteIdentifier(columns_.at(col));
        const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND ")
                                 .arg(selectList(), db::quoteIdentifier(table_), where());
        QSet<QString> seen;
        std::vector<QString> ascii;
        std::vector<QString> other;
        for (const QString& t : texts) {
            const QString v = trimmedRight(t);
            // Blank texts match nothing, and texts equal after folding are looked up once: "Abc",
            // "ABC " and "abc" make one query value.
            if (v.isEmpty() || seen.contains(fold(v)))
                continue;
            seen.insert(fold(v));
            (isAscii(v) ? ascii : other).push_back(v);
        }
        const auto readAll = [&](db::SqlStatement& st) {
            while (st.next()) {
                std::vector<QVariant> row(static_cast<std::size_t>(columns_.size()));
                for (int i = 0; i < columns_.size(); ++i) {
                    row[i] = st.value(i);
                    // Brings money to the Currency type that converted also produces, whatever
                    // type the engine returned; null values are left alone.
                    if (money_[i] && row[i].isValid() &&
                        row[i].metaType() != QMetaType::fromType<db::Currency>())
                        row[i] = QVariant::fromValue(db::Currency::fromDouble(row[i].toDouble()));
                }
                // The prefix search below can return more than was asked for, so each row is
                // compared again by the folded value. A row can match more than one query and be
                // handed over repeatedly; callers must cope with that.
                if (seen.contains(fold(row[col].toString())))
                    add(std::move(row));
            }
        };
        for (std::size_t from = 0; from < ascii.size(); from += kBatch) {
            const std::size_t n = std::min<std::size_t>(kBatch, ascii.size() - from);
            QStringList marks;
            db::Params params;
            for (std::size_t i = 0; i < n; ++i) {
                // Both the bound value and the column go through the dialect's case-insensitive
                // form, so that the two sides compare alike.
                marks << d.caseInsensitive(QStringLiteral("?"));
                params.add(ascii[from + i]);
            }
            db::SqlStatement& st =
                statement(head + QStringLiteral("%1 IN (%2)")
                                     .arg(d.caseInsensitive(c), marks.join(QStringLiteral(", "))));
            st.bindAll(params).exec();
            readAll(st);
            st.reset();
        }
        // Beyond ASCII the engines may fold differently: the part before is looked up, the
        // rest compared here.
        for (const QString& v : other) {
            // For "Café" the prefix is "Caf"; a stored "Cafeteria" is read as well and then
            // dropped by readAll. A text that starts beyond ASCII has an empty prefix, so all rows
            // within where() are read.
            int n = 0;
            while (n < v.size() && v.at(n).unicode() < 0x80)
                ++n;
            db::SqlStatement st =
                session_.prepare(head + d.likeInsensitive(c, QStringLiteral("?")));
            st.bindAll({db::escapeLike(v.left(n)) + QStringLiteral("%")}).exec();
            readAll(st);
        }
    }

    // Returns pairs of ID and value as stored, in its own spelling.
    std::vector<std::pair<QString, QString>> storedMatches(int col,
                                                           const std::vector<QString>& texts)
    {
        std::vector<std::pair<QString, QString>> out;
        readMatches(col, texts, [&](std::vector<QVariant>&& row) {
            out.emplace_back(row[0].toString(), row[col].toString());
        });
        return out;
    }

    // Blank values are not indexed, so records without a product ID or key neither match nor
    // collide with each other.
    void index(int record, int col)
    {
        if (col < 0)
            return;
        const QString key = fold(records_[record].values[col].toString());
        if (!key.isEmpty())
            index_[col][key].push_back(record);
    }
    // Finds the entry by the record's present value, so it must run before that value is replaced;
    // otherwise the old key would go on pointing to the record.
    void unindex(int record, int col)
    {
        if (col < 0)
            return;
        const QString key = fold(records_[record].values[col].toString());
        auto it = index_[col].find(key);
        if (it != index_[col].end())
            it->removeAll(record);
    }

    // Every stored row that a row of the file may match or collide with.
    void fetchStored(const std::vector<QStringList>& rows)
    {
        QSet<QString> ids;
        // The key column is looked up only if it differs from the unique one, which would
        // otherwise be read twice.
        std::vector<int> cols{uniqueColumn_};
        if (keyColumn_ >= 0 && keyColumn_ != uniqueColumn_)
            cols.push_back(keyColumn_);
        for (int col : cols) {
            int source = -1;
            for (const auto& [s, c] : mapped_)
                if (c == col)
                    source = s;
            // A column the file does not supply offers no texts to look up.
            if (source < 0)
                continue;
            std::vector<QString> texts;
            texts.reserve(rows.size());
            for (const QStringList& r : rows)
                texts.push_back(r.value(source));
            readMatches(col, texts, [&](std::vector<QVariant>&& row) {
                const QString id = row[0].toString();
                // A row found by both its name and its key, or by two queries, must become one
                // record; two would look like an ambiguous match or a duplicate.
                if (ids.contains(id))
                    return;
                ids.insert(id);
                // Starts with equal values and original; later only values changes, leaving
                // original as the stored state for the writer.
                records_.push_back({row, row, false});
                const int at = static_cast<int>(records_.size()) - 1;
                index(at, uniqueColumn_);
                if (keyColumn_ != uniqueColumn_)
                    index(at, keyColumn_);
            });
        }
    }

    // Expects non-empty text, because importRow skips empty values beforehand.
    QVariant converted(int col, const QString& text) const
    {
        const db::ColumnDef* c = def_.column(columns_.at(col));
        switch (c->type) {
        case db::FieldType::Money:
        case db::FieldType::Float:
        case db::FieldType::Integer:
        case db::FieldType::SmallInt: {
            const std::optional<double> v = numberOf(text);
            if (!v)
                throw db::EngineError(
                    db::err::General,
                    QStringLiteral("\"%1\" is not a valid value for %2").arg(text, c->name));
            if (c->type == db::FieldType::Money)
                return QVariant::fromValue(db::Currency::fromDouble(*v));
            if (c->type == db::FieldType::Float)
                return *v;
            // The cast drops the fraction: "12.9" becomes 12.
            return static_cast<qlonglong>(*v);
        }
        case db::FieldType::Char:
        case db::FieldType::VarChar:
            // Text is cut to the column's size: "abcdefg" in a column of size 5 becomes "abcde". A
            // size of 0 means no cut.
            return c->size > 0 ? text.left(c->size) : text;
        default:
            return text;
        }
    }

    // Decides between adding, updating and skipping, builds the result in a copy, checks it, and
    // only then puts it into records_ and the index.
    void importRow(const QStringList& row)
    {
        std::vector<int> matches;
        if (keyColumn_ >= 0) {
            QString keyText;
            for (const auto& [s, c] : mapped_)
                if (c == keyColumn_)
                    keyText = row.value(s);
            const QString key = fold(keyText);
            // An empty key matches nothing, so such a row is added, or skipped in Update mode. The
            // index also holds rows added earlier from the file, so a repeated key finds the first
            // one.
            if (!key.isEmpty())
                for (int i : index_[keyColumn_].value(key))
                    matches.push_back(i);
        }
        const TImportMode mode = plan_.Mode;
        // Comes before the test for several matches: when only new rows are wanted, one match or
        // more is reason enough to skip, without an error.
        if (!matches.empty() && mode == TImportMode::AppendNewOnly)
            return;
        if (matches.empty() && mode == TImportMode::Update)
            return;
        if (matches.size() > 1)
            throw db::EngineError(db::err::General,
                                  QStringLiteral("The key matches %1 records").arg(matches.size()));
        const bool adding = matches.empty();
        Record next;
        if (adding) {
            next.values = template_;
            next.values[0] = freshID();
        } else {
            // The copy takes original along, which keeps a stored row an update and an added row
            // an insert.
            next = records_[matches.front()];
        }
        // The file's values; an empty one leaves what the row holds, and a matched row keeps
        // its key as stored (the file may spell it in other letter case).
        for (const auto& [s, c] : mapped_) {
            const QString v = trimmedRight(row.value(s));
            if (!v.isEmpty() && (adding || c != keyColumn_))
                next.values[c] = converted(c, v);
        }
        const int address = column(kAddress);
        // If the file gives no address part for this row, the address is left as it was.
        bool anyPart = false;
        QStringList parts;
        for (int p = 0; p < 5; ++p) {
            parts << (addressSource_[p] >= 0 ? row.value(addressSource_[p]).trimmed() : QString());
            anyPart = anyPart || !parts.last().isEmpty();
        }
        if (address >= 0 && anyPart) {
            QStringList lines = addressLines(parts);
            const QStringList stored =
                next.values[address].toString().split(QStringLiteral("\r\n"));
            // Only a stored address of three lines shows which line is which. With only a country
            // X given, "S", "C", "Y" becomes "S", "C", "X"; with fewer stored lines the new ones
            // replace them all.
            if (!adding && stored.size() == 3)
                for (int i = 0; i < 3; ++i)
                    if (lines[i].isEmpty())
                        lines[i] = stored[i];
            // Must follow the merge above, which relies on the fixed positions of the empty lines.
            lines.removeAll(QString());
            next.values[address] = lines.join(QStringLiteral("\r\n"));
        }
        const QString unique = trimmedRight(next.values[uniqueColumn_].toString());
        // Customers and vendors need a name. An item may lack a product ID, and then the duplicate
        // check is skipped.
        if (!items_ && unique.isEmpty())
            throw db::EngineError(db::err::General, TdmodRecords::BlankNameMessage(type_));
        if (!unique.isEmpty()) {
            // A matched record is in the index under its own name and must not count as its own
            // duplicate.
            const int self = adding ? -1 : matches.front();
            for (int i : index_[uniqueColumn_].value(fold(unique)))
                if (i != self)
                    throw db::EngineError(db::err::General, duplicateMessage(unique));
        }
        next.touched = true;
        if (adding) {
            records_.push_back(std::move(next));
            const int at = static_cast<int>(records_.size()) - 1;
            index(at, uniqueColumn_);
            if (keyColumn_ != uniqueColumn_)
                index(at, keyColumn_);
            ++Added;
        } else {
            const int at = matches.front();
            // Old entries go out while the old values are still there, and new ones are made after
            // the replacement; another order would leave the index wrong.
            unindex(at, uniqueColumn_);
            if (keyColumn_ != uniqueColumn_)
                unindex(at, keyColumn_);
            records_[at] = std::move(next);
            index(at, uniqueColumn_);
            if (keyColumn_ != uniqueColumn_)
                index(at, keyColumn_);
            // Counts rows of the file, not records: a row that adds and a later one with the same
            // key give one added and one updated, but a single reviewed record.
            ++Updated;
        }
    }

    TdmodRecords& owner_;
    TdmodMain2& main2_;
    db::Session& session_;
    // Must stay declared before items_ and type_, which are initialised from it; members are
    // initialised in order of declaration.
    TImportPlan plan_;
    bool items_;
    int type_;
    QString table_;
    db::TableDef def_;
    QStringList columns_;
    std::vector<bool> money_;
    int uniqueColumn_ = -1;
    int keyColumn_ = -1;
    std::vector<std::pair<int, int>> mapped_; // source column, table column
    // By position in kAddressParts, the source column of each part; -1 where the file has none.
    int addressSource_[5] = {-1, -1, -1, -1, -1};
    std::vector<QVariant> template_;
    std::vector<Record> records_;
    QHash<int, QHash<QString, QList<int>>> index_; // by table column, folded value
    QSet<QString> newIDs_;
    std::map<QString, db::SqlStatement> statements_;
    db::MemoryTable review_;
};

} // namespace

// With parts S, C, "", P, "" the result is "S" and "C P" joined by a line break; if all are empty,
// so is the result.
QString JoinAddress(const QStringList& parts)
{
    QStringList lines = addressLines(parts);
    lines.removeAll(QString());
    return lines.join(QStringLiteral("\r\n"));
}

// The run is complete on return, but nothing is stored until Store is called. Faults of single
// rows are in Errors, while a missing table or key field throws from here.
std::unique_ptr<TStagedImport> StageRecordImport(TdmodRecords& records, const TImportPlan& plan,
                                                 const std::vector<QStringList>& rows)
{
    auto staged = std::make_unique<TRecordImport>(records, plan);
    staged->run(rows);
    return staged;
}
