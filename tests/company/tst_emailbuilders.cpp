// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTest>

#include "company/UEmailBuilders.h"
#include "platform/core/Error.h"

namespace {

// What reached the route: which dialog, the e-mail and the send dialog's two flags.
struct RecordedRoute {
    // The lambdas capture this and write into the members declared below, so a RecordedRoute has
    // to stay where it was built. A copy would carry callbacks that still write into the first
    // object.
    RecordedRoute()
    {
        // This callback receives no flags, so logDelivery and offerPaypal keep their false
        // defaults whenever the quick dialog is opened. That is why the mail client rows below
        // expect false for both.
        route.ShowQuickEmailDialog = [this](const TEmailProperties& e) {
            dialog = QStringLiteral("quick");
            email = e;
        };
        route.ShowSendEmailDialog = [this](const TEmailProperties& e, bool log, bool paypal) {
            dialog = QStringLiteral("send");
            email = e;
            logDelivery = log;
            offerPaypal = paypal;
        };
        // No e-mail is handed over here, so the email member stays as it was constructed and a
        // test reads empty texts from it.
        route.ShowNewSendEmailDialog = [this] { dialog = QStringLiteral("new"); };
    }
    TEmailRoute route;
    QString dialog;
    TEmailProperties email;
    bool logDelivery = false;
    bool offerPaypal = false;
};

// One PayPal link in two forms: ready markup whose address has its ampersand escaped as &amp;, and
// the bare address below. Because they differ, a test can tell which of the two a builder put into
// the body.
const QString kAnchor = QStringLiteral("<a href=\"https://pay.example/?a=1&amp;b=2\">Pay</a>");
const QString kAddress = QStringLiteral("https://pay.example/?a=1&b=2");

// The values hold &, < and > on purpose, so escaped and unescaped results differ, and the bodies
// spell the placeholders in mixed letter case. RecipientName is what fills %CustomerName%, while
// ContactName fills %ContactName%: the plain body therefore starts "Hi Bob" and later says "for
// Ann <Lee>".
TDocumentEmailData documentData()
{
    TDocumentEmailData d;
    d.ToAddress = QStringLiteral("\"Bob\" <bob@example.com>");
    d.DocTypeName = QStringLiteral("Invoice");
    d.DocNo = QStringLiteral("IN1001");
    d.CompanyName = QStringLiteral("Acme & Sons");
    d.RecipientName = QStringLiteral("Ann <Lee>");
    d.ContactName = QStringLiteral("Bob");
    d.BodyPlain = QStringLiteral("Hi %contactname%, %DocName% %DocNumber% for %CustomerName%. "
                                 "Pay: %PaypalLink%");
    d.BodyHTML = QStringLiteral("<p>Hi %ContactName%, %customername%</p>%PAYPALLINK%");
    d.PaypalAnchor = kAnchor;
    d.PaypalAddress = kAddress;
    return d;
}

// The three texts are, in order, the subject, the plain body and the HTML body, as the voucher
// rows of buildersByRoute_data show: with R-7 and Acme & Sons the first becomes "Receipt R-7 from
// Acme & Sons".
const TCannedMessage kVoucher = {QStringLiteral("Receipt %RefNo% from %OwnCompanyName%"),
                                 QStringLiteral("Dear %RecipientName%"),
                                 QStringLiteral("<p>Dear %RecipientName%</p>")};
// The plain body writes %jobno% in lower case while the other two texts write %JobNo%; all three
// have to come out as J-12.
const TCannedMessage kJob = {QStringLiteral("Job %JobNo%"),
                             QStringLiteral("Job %jobno% for %RecipientName%"),
                             QStringLiteral("<p>%JobNo% %RecipientName%</p>")};

} // namespace

// Runs the placeholder functions and the builders without any window: callbacks stand in for the
// dialogs, so an application object without a GUI is enough. Each test with a _data function runs
// once per row of that function.
class TestEmailBuilders : public QObject {
    Q_OBJECT

private slots:
    // Any letter case, every occurrence, one pass (a value holding a placeholder's text stays
    // as it is), HTML-escaped values in HTML only.
    void placeholdersAreFilled_data()
    {
        // The columns are declared first, and each row then streams its values in this same order
        // and with matching types. A new column needs a value in every row and a QFETCH in the
        // test.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "Dear %customername%"
                                    << "Ann"
                                    << "" << true << "Dear Ann";
        // Two spellings of the same placeholder in one text are both replaced, which a search for
        // the first match or for one exact spelling would miss.
        QTest::newRow("repeated") << "%DocNumber% / %DOCNUMBER% / %DocName%"
                                  << ""
                                  << "" << false << "IN1001 / IN1001 / Invoice";
        // A name that is not known stays in the text with its percent signs, and so does a lone
        // percent sign as in "100% sure".
        QTest::newRow("absent") << "%Missing% and 100% sure"
                                << "Ann"
                                << "" << true << "%Missing% and 100% sure";
        // Only the inserted value is escaped; the <p> tags belong to the template and must survive
        // as markup.
        QTest::newRow("markup in HTML") << "<p>%CustomerName%</p>"
                                        << "<b>Ann & Co</b>"
                                        << "" << true << "<p>&lt;b&gt;Ann &amp; Co&lt;/b&gt;</p>";
        QTest::newRow("markup in plain text") << "%CustomerName%"
                                              << "<b>Ann & Co</b>"
                                              << "" << false << "<b>Ann & Co</b>";
        // The contact value is itself the text %DocNumber%. Replacing the placeholders one after
        // another could pick it up again and give "IN1001: Ann"; a single pass leaves it as
        // "%DocNumber%: Ann".
        QTest::newRow("value holding a placeholder") << "%ContactName%: %CustomerName%"
                                                     << "Ann"
                                                     << "%DocNumber%" << true << "%DocNumber%: Ann";
    }

    void placeholdersAreFilled()
    {
        QFETCH(QString, text);
        QFETCH(QString, customer);
        QFETCH(QString, contact);
        QFETCH(bool, html);
        QFETCH(QString, expected);
        QCOMPARE(FillDocumentPlaceholders(text, customer, QStringLiteral("Invoice"),
                                          QStringLiteral("IN1001"), contact, html),
                 expected);
    }

    void paypalLinkByKindOfBody_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("expected");
        // The anchor goes in unchanged although the body is HTML, because it is already markup.
        // Escaping it like the other values would show the tag as text instead of a link.
        QTest::newRow("HTML") << true << QStringLiteral("Pay: %1 now").arg(kAnchor);
        QTest::newRow("plain") << false << QStringLiteral("Pay: %1 now").arg(kAddress);
    }

    void paypalLinkByKindOfBody()
    {
        QFETCH(bool, html);
        QFETCH(QString, expected);
        QCOMPARE(FillPaypalLinkPlaceholder(QStringLiteral("Pay: %paypallink% now"), kAnchor,
                                           kAddress, html),
                 expected);
    }

    // Each builder on each route: the dialog it opens and the e-mail it hands over.
    void buildersByRoute_data()
    {
        QTest::addColumn<QString>("builder");
        // With true, each row expects the quick dialog. With false, the rows expect the send
        // dialog, except the quick builder, which opens the new one.
        QTest::addColumn<bool>("mapi");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("flags"); // delivery logged and PayPal offered
        const QString file = QStringLiteral("/tmp/a.pdf");
        QTest::newRow("document, mail client")
            << "document" << true << "quick"
            << "\"Bob\" <bob@example.com>"
            << "Invoice IN1001 From Acme & Sons"
            << QStringLiteral("Hi Bob, Invoice IN1001 for Ann <Lee>. Pay: %1").arg(kAddress)
            << false;
        // The only row that expects the two flags to be true: a document sent by SMTP. The subject
        // keeps a plain "&" even here, since only the HTML body is escaped.
        QTest::newRow("document, SMTP")
            << "document" << false << "send"
            << "\"Bob\" <bob@example.com>"
            << "Invoice IN1001 From Acme & Sons"
            << QStringLiteral("<p>Hi Bob, Ann &lt;Lee&gt;</p>%1").arg(kAnchor) << true;
        QTest::newRow("voucher, mail client") << "voucher" << true << "quick"
                                              << "\"Ann\" <ann@example.com>"
                                              << "Receipt R-7 from Acme & Sons"
                                              << "Dear Ann <Lee>" << false;
        QTest::newRow("voucher, SMTP") << "voucher" << false << "send"
                                       << "\"Ann\" <ann@example.com>"
                                       << "Receipt R-7 from Acme & Sons"
                                       << "<p>Dear Ann &lt;Lee&gt;</p>" << false;
        // The recipient is empty because ComposeJobSheetEmail is given no address; the same holds
        // for the report rows.
        QTest::newRow("job sheet, mail client") << "job" << true << "quick"
                                                << ""
                                                << "Job J-12"
                                                << "Job J-12 for Ann <Lee>" << false;
        QTest::newRow("job sheet, SMTP") << "job" << false << "send"
                                         << ""
                                         << "Job J-12"
                                         << "<p>J-12 Ann &lt;Lee&gt;</p>" << false;
        // The space after "attention." is part of the expected text: the bodies are compared
        // character by character.
        QTest::newRow("report, mail client")
            << "report" << true << "quick"
            << ""
            << "Report From Acme & Sons"
            << "We attach our report for your kind attention. " << false;
        QTest::newRow("report, SMTP") << "report" << false << "send"
                                      << ""
                                      << "Report From Acme & Sons"
                                      << "<html><head></head><body><p>We attach our report for "
                                         "your kind attention.</p></body></html>"
                                      << false;
        QTest::newRow("contact, mail client") << "contact" << true << "quick"
                                              << "\"Ann\" <ann@example.com>"
                                              << ""
                                              << "" << false;
        QTest::newRow("contact, SMTP") << "contact" << false << "send"
                                       << "\"Ann\" <ann@example.com>"
                                       << ""
                                       << "" << false;
        QTest::newRow("quick, mail client") << "quick" << true << "quick"
                                            << ""
                                            << "Subject : "
                                            << "" << false;
        // The new dialog is called without an e-mail, so the empty columns describe the untouched
        // record, not texts a builder has made.
        QTest::newRow("quick, SMTP") << "quick" << false << "new"
                                     << ""
                                     << ""
                                     << "" << false;
    }

    void buildersByRoute()
    {
        QFETCH(QString, builder);
        QFETCH(bool, mapi);
        QFETCH(QString, dialog);
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(bool, flags);
        // Declared before the builders, so the recorder that the callbacks write into is destroyed
        // after them.
        RecordedRoute r;
        TEmailBuilders builders(r.route);
        const QString file = QStringLiteral("/tmp/IN1001.pdf");
        const QString ann = QStringLiteral("\"Ann\" <ann@example.com>");
        const QString company = QStringLiteral("Acme & Sons");
        bool attaches = true;
        if (builder == QLatin1String("document"))
            builders.ComposeDocumentEmail(file, documentData(), mapi);
        else if (builder == QLatin1String("voucher"))
            builders.ComposeVoucherEmail(file, kVoucher, ann, company, QStringLiteral("Ann <Lee>"),
                                         QStringLiteral("R-7"), mapi);
        else if (builder == QLatin1String("job"))
            builders.ComposeJobSheetEmail(file, kJob, company, QStringLiteral("Ann <Lee>"),
                                          QStringLiteral("J-12"), mapi);
        else if (builder == QLatin1String("report"))
            builders.ComposeReportEmail(file, company, mapi);
        else if (builder == QLatin1String("contact")) {
            builders.ComposeEmailTo(ann, mapi);
            attaches = false;
        } else {
            // This branch takes every name not matched above, so a misspelt builder name in a row
            // would run QuickEmail and not be reported as unknown.
            builders.QuickEmail(mapi);
            attaches = false;
        }
        QCOMPARE(r.dialog, dialog);
        QCOMPARE(r.email.ToAddress, to);
        // No builder fills the copy address. A null QString equals an empty one here, so either
        // passes.
        QCOMPARE(r.email.CCAddress, QString());
        QCOMPARE(r.email.Subject, subject);
        QCOMPARE(r.email.Body, body);
        // Builders that take a file must hand over exactly that path; the contact and quick
        // builders have none, so their attachment has to be empty.
        QCOMPARE(r.email.Attachments,
                 attaches && dialog != QLatin1String("new") ? file : QString());
        // One column serves both flags, so a builder that set only one of them would fail in
        // either kind of row.
        QCOMPARE(r.logDelivery, flags);
        QCOMPARE(r.offerPaypal, flags);
    }

    // Until the send dialogs exist the request is refused with a message, never dropped.
    void missingRouteIsAnError()
    {
        // None of the callbacks is set in this route. The two calls below need different ones, the
        // quick dialog with true and the new dialog with false, and each must throw before
        // anything is opened.
        TEmailRoute none;
        TEmailBuilders builders(none);
        QVERIFY_THROWS_EXCEPTION(core::Error, builders.ComposeReportEmail({}, {}, true));
        QVERIFY_THROWS_EXCEPTION(core::Error, builders.QuickEmail(false));
    }
};

QTEST_GUILESS_MAIN(TestEmailBuilders)
#include "tst_emailbuilders.moc"
