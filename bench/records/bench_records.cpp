// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The customers, vendors and inventory windows in a company of 10,000, 100,000 and 500,000 rows
// of each: opening the window (its first rows shown, "Records Found" counted), a find by the
// start of a name or product ID that matches one row, and saving one edited customer. Each
// figure is printed per size, with the largest beside the smallest as the ratio: the work of
// one window or one find is not to grow with the company. Pass --small to stop at 100,000.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "records/UdgCustomers.h"
#include "records/UdgInventoryList.h"
#include "records/UdgVendors.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

namespace {

constexpr int kRuns = 7;
// Names are spread over the order by a prime larger than the largest company.
constexpr qint64 kSpread = 7919;
constexpr qint64 kModulus = 1000003;

double median(const std::function<void()>& work, int runs = kRuns)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int nameKey(int n)
{
    return static_cast<int>((static_cast<qint64>(n) * kSpread) % kModulus);
}

// Customers, vendors and items added up to `total` of each, in one transaction; names not in
// key order, so that the order by name is real work.
void fillTo(db::Session& s, int& stored, int total)
{
    db::Transaction tx(s);
    db::SqlStatement r = s.prepare(QStringLiteral(
        "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"ContactName\", \"Email\", "
        "\"Tel\", \"Address\", \"DebtorType\", \"CreditTerms\") VALUES (?, ?, ?, ?, ?, ?, ?, "
        "TRUE, 30)"));
    db::SqlStatement i = s.prepare(QStringLiteral(
        "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"UM\", "
        "\"CostPrice\", \"SellingPrice\", \"QtyOnHand\", \"NonStockItem\") VALUES (?, ?, ?, "
        "'Ea', 10, 20, 5, FALSE)"));
    for (; stored < total; ++stored) {
        const int k = nameKey(stored);
        for (int type : {1, 2})
            r.bind(0, QStringLiteral("%1%2")
                          .arg(type == 1 ? 'C' : 'V')
                          .arg(stored, 11, 10, QLatin1Char('0')))
                .bind(1, type)
                .bind(2, QStringLiteral("%1 %2 Trading")
                             .arg(type == 1 ? QStringLiteral("Customer") : QStringLiteral("Vendor"))
                             .arg(k, 7, 10, QLatin1Char('0')))
                .bind(3, QStringLiteral("Contact %1").arg(stored))
                .bind(4, QStringLiteral("c%1@example.com").arg(stored))
                .bind(5, QStringLiteral("555-%1").arg(stored))
                .bind(6, QStringLiteral("%1 High Street\nSpringfield").arg(stored))
                .exec();
        i.bind(0, QStringLiteral("I%1").arg(stored, 11, 10, QLatin1Char('0')))
            .bind(1, QStringLiteral("P%1").arg(k, 7, 10, QLatin1Char('0')))
            .bind(2, QStringLiteral("Item number %1, a part of the stock").arg(k))
            .exec();
    }
    tx.commit();
}

QString recordsFound(const QWidget& w)
{
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text().startsWith(QLatin1String("Records Found")))
            return l->text();
    return {};
}

struct Figures {
    int size = 0;
    std::vector<double> ms;
};

// The window opened until its first rows are painted; then, apart, the count that the engine
// makes once the window is up, until "Records Found" shows it.
template <class Window, class... Args>
std::pair<double, double> openWindow(db::Query& dataset, QString& found, std::size_t& bytes,
                                     Args&&... args)
{
    std::vector<double> open, count;
    for (int i = 0; i < kRuns; ++i) {
        dataset.close();
        QElapsedTimer t;
        t.start();
        Window w(args...);
        w.Permissions = dpmFull;
        w.show();
        w.grab();
        open.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        t.restart();
        QCoreApplication::processEvents();
        count.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        found = recordsFound(w);
        bytes = dataset.memoryUsed();
        w.hide();
    }
    std::sort(open.begin(), open.end());
    std::sort(count.begin(), count.end());
    return {open[open.size() / 2], count[count.size() / 2]};
}

double find(TdgDBFormListBase& w, int choice, const QString& text, int& rows)
{
    w.cbxFind->setCurrentIndex(choice);
    w.edtFind->setText(text);
    const double ms = median([&] {
        w.aFind->setEnabled(true);
        w.aFind->trigger();
        QCoreApplication::processEvents();
    });
    rows = w.dsrcForm->dataset()->recordCount();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    testsupport::CompanyFixture f;
    f.openAsOwner();
    TdmodDocData docs(*f.module, f.prompt, f.services);
    TdmodRecords records(*f.module, docs);
    db::Session& s = f.module->dbMainSession();

    const char* names[] = {"open the customers window",
                           "open the vendors window",
                           "open the inventory window",
                           "count the customers (after the window shows)",
                           "count the items (after the window shows)",
                           "find one customer by the start of the name",
                           "find one item by the start of the product ID",
                           "save one edited customer"};
    std::vector<Figures> all;
    int stored = 0;
    int edit = 0;
    std::vector<int> sizes{10000, 100000};
    if (!small)
        sizes.push_back(500000);
    for (int size : sizes) {
        fillTo(s, stored, size);
        Figures fig;
        fig.size = size;
        QString found;
        std::size_t bytes = 0;
        const auto customers = openWindow<TdgCustomers>(records.qCustomers, found, bytes, records);
        std::printf("%d rows: customers window shows \"%s\", holds %zu KiB\n", size,
                    qPrintable(found), bytes / 1024);
        const auto vendors = openWindow<TdgVendors>(records.qVendors, found, bytes, records);
        const auto items = openWindow<TdgInventoryList>(records.qInvtList, found, bytes, records,
                                                        TInventoryMode::Normal);
        std::printf("%d rows: inventory window shows \"%s\", holds %zu KiB\n", size,
                    qPrintable(found), bytes / 1024);
        fig.ms = {customers.first, vendors.first, items.first, customers.second, items.second};

        // A row that every size holds: the sixth one added.
        const QString key = QStringLiteral("%1").arg(nameKey(5), 7, 10, QLatin1Char('0'));
        int rows = 0;
        {
            TdgCustomers w(records);
            w.Permissions = dpmFull;
            w.show();
            fig.ms.push_back(find(w, 0, QStringLiteral("customer ") + key, rows));
            if (rows != 1)
                std::fprintf(stderr, "the customer find gave %d rows\n", rows);
            fig.ms.push_back(0); // the item find, below
            fig.ms.push_back(median([&] {
                db::Dataset& d = *w.dsrcForm->dataset();
                d.edit();
                d.setValue(QStringLiteral("Name"),
                           QStringLiteral("Customer %1 Trading renamed %2").arg(key).arg(++edit));
                w.aSave->trigger();
            }));
            w.close();
        }
        {
            TdgInventoryList w(records, TInventoryMode::Normal);
            w.Permissions = dpmFull;
            w.show();
            fig.ms[6] = find(w, 0, QStringLiteral("p") + key, rows);
            if (rows != 1)
                std::fprintf(stderr, "the item find gave %d rows\n", rows);
            w.close();
        }
        for (std::size_t i = 0; i < fig.ms.size(); ++i)
            std::printf("%d rows: %s: %.2f ms\n", size, names[i], fig.ms[i]);
        all.push_back(fig);
        std::fflush(stdout);
    }
    const Figures& first = all.front();
    const Figures& last = all.back();
    for (std::size_t i = 0; i < first.ms.size(); ++i)
        std::printf("%s: %.2f ms with %d rows; baseline %.2f ms with %d rows; ratio %.2f\n",
                    names[i], last.ms[i], last.size, first.ms[i], first.size,
                    first.ms[i] > 0 ? last.ms[i] / first.ms[i] : 0.0);
    const bool errors = !f.prompt.errors.isEmpty();
    if (errors)
        std::fprintf(stderr, "errors: %s\n", qPrintable(f.prompt.errors.join(QLatin1Char('\n'))));
    return errors ? 1 : 0;
}
