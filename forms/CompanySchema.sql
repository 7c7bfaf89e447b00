-- SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
-- Structure of a company database: every table in the program's own column types, with its key,
-- its named indexes and its user version. Statements that find their table or index already
-- present do nothing, so the script can run again over an existing database.
-- ZolvoDBInfo holds no rows; its user version is the version of the whole structure.

-- The one row of the company: name, addresses, tax set-up, default accounts, logo and formats.
CREATE TABLE IF NOT EXISTS "Company" (
  "Name"               VARCHAR(60),
  "BasedIn"            CHAR(40),
  "State"              VARCHAR(30),
  "Address1"           CHAR(35),
  "Address2"           CHAR(35),
  "City"               CHAR(35),
  "Country"            CHAR(35),
  "Tel"                CHAR(14),
  "Fax"                CHAR(14),
  "Email"              CHAR(100),
  "WebSite"            CHAR(100),
  "Taxable"            BOOLEAN,
  "BizRegNo"           CHAR(30),
  "TaxRegistrationNo"  CHAR(30),
  "TaxInclusive"       BOOLEAN,
  "DefaultSalesTaxID"  INTEGER,
  "DefaultPurcTaxID"   INTEGER,
  "DefaultSalesAC"     INTEGER,
  "DefaultPurcAC"      INTEGER,
  "DefaultRcptAc"      INTEGER,
  "DefaultPymtAC"      INTEGER,
  "Address"            MEMO,
  "Letterhead"         MEMO,
  "Logo"               GRAPHIC,
  "TaxTypeID"          SMALLINT DEFAULT 0,
  "DefaultSalesTax2ID" INTEGER,
  "DefaultPurcTax2ID"  INTEGER,
  "Tax1Acronym"        VARCHAR(8) DEFAULT 'Tax1',
  "Tax2Acronym"        VARCHAR(8) DEFAULT 'Tax2',
  "TaxOnFirst"         BOOLEAN DEFAULT FALSE,
  "CompanyID"          VARCHAR(12),
  "MultiCurrEnabled"   BOOLEAN DEFAULT FALSE,
  "BaseCurrCode"       VARCHAR(4),
  "BaseCurrSym"        VARCHAR(3),
  "DateFormat"         VARCHAR(12) DEFAULT 'mm/dd/yyyy',
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Contact persons of a customer or vendor (MainID = Recipient.ID).
CREATE TABLE IF NOT EXISTS "Contact" (
  "MainID"     VARCHAR(12),
  "ID"         VARCHAR(12),
  "Salutation" VARCHAR(8),
  "Name"       VARCHAR(35),
  "Position"   VARCHAR(30),
  "TelExt"     VARCHAR(18),
  "Fax"        VARCHAR(18),
  "Email"      VARCHAR(50),
  "Notes"      VARCHAR(50),
  "Mobile"     VARCHAR(18),
  PRIMARY KEY ("MainID", "ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "Contact" ("Name") COMPRESS FULL;

-- Named counters.
CREATE TABLE IF NOT EXISTS "Counter" (
  "CounterName" CHAR(20),
  "ID"          INTEGER,
  PRIMARY KEY ("CounterName") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Currencies with exchange rates.
CREATE TABLE IF NOT EXISTS "Currency" (
  "ID"            AUTOINC,
  "Code"          VARCHAR(4),
  "Symbol"        VARCHAR(3),
  "CurrName"      VARCHAR(20),
  "XRate"         VARCHAR(10) DEFAULT '1',
  "DigitsAftDec"  SMALLINT DEFAULT 2,
  "SymbolIsAfter" BOOLEAN DEFAULT FALSE,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByCode" ON "Currency" ("Code") COMPRESS FULL;

-- Company settings, one row per name.
-- The table password setting that guards this table is applied outside this script.
CREATE TABLE IF NOT EXISTS "Data" (
  "VarName"      CHAR(15),
  "StringValue"  CHAR(30),
  "IntegerValue" INTEGER,
  PRIMARY KEY ("VarName") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Two dates; kept in every company database, nothing uses it.
-- The table password setting that guards this table is applied outside this script.
CREATE TABLE IF NOT EXISTS "Dates" (
  "Receipt"   DATE,
  "Inventory" DATE,
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- The line columns that document layouts can show, per layout type.
CREATE TABLE IF NOT EXISTS "DocBodySpec" (
  "ID"          AUTOINC,
  "Type"        SMALLINT,
  "ColumnName"  VARCHAR(50),
  "DisplayName" VARCHAR(70),
  "Remarks"     VARCHAR(200),
  "Enable"      BOOLEAN,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1
LAST AUTOINC 110;

CREATE INDEX IF NOT EXISTS "ByTypeID" ON "DocBodySpec" ("Type", "ID") COMPRESS FULL;

-- Document lines (MainID = DocMain.ID).
CREATE TABLE IF NOT EXISTS "DocDet" (
  "MainID"         CHAR(12),
  "DetailID"       INTEGER,
  "ID"             CHAR(12),
  "SerialNo"       INTEGER,
  "ProductID"      CHAR(100),
  "Description"    VARCHAR(250),
  "Qty"            FLOAT,
  "UI"             CHAR(15),
  "UnitPrice"      MONEY,
  "Amount"         MONEY,
  "Classification" CHAR(120),
  "Discount"       FLOAT,
  "TextField1"     CHAR(100),
  "TextField2"     CHAR(100),
  "TextField3"     CHAR(100),
  "InvtItemID"     CHAR(12),
  "CustomerID"     CHAR(12),
  "DocNo"          CHAR(15),
  "DocDate"        DATE,
  "TaxID"          INTEGER,
  "TaxCode"        CHAR(5),
  "TaxRate"        FLOAT,
  "TaxAmt"         MONEY,
  "Tax2ID"         INTEGER,
  "Tax2Code"       CHAR(5),
  "Tax2Rate"       FLOAT,
  "Tax2Amt"        MONEY,
  "AmtBefTax"      MONEY,
  "AmtAftTax"      MONEY,
  "Weight"         FLOAT,
  "Volume"         FLOAT,
  "Integer1"       INTEGER,
  "Float1"         FLOAT,
  "Float2"         FLOAT,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByInvtItemID" ON "DocDet" ("InvtItemID", "ProductID") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByItemCustID"
  ON "DocDet" ("InvtItemID", "CustomerID", "DocDate", "DocNo") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByMainDetailID" ON "DocDet" ("MainID", "DetailID") COMPRESS FULL;

-- Captions of the header and footer fields of documents (one row).
CREATE TABLE IF NOT EXISTS "DocHdrFtrSpec" (
  "HDate"           VARCHAR(30),
  "HYourRef"        VARCHAR(30),
  "HOurRef"         VARCHAR(30),
  "HTerms"          VARCHAR(30),
  "HSalesperson"    VARCHAR(30),
  "HJobCode"        VARCHAR(30),
  "HMemo1"          VARCHAR(30),
  "HMemo1E"         BOOLEAN,
  "HMemo2"          VARCHAR(30),
  "HMemo2E"         BOOLEAN,
  "HShowShipToAddr" BOOLEAN DEFAULT TRUE,
  "FTotBefTax"      VARCHAR(30),
  "FTotTax"         VARCHAR(30),
  "FTotTax2"        VARCHAR(30) DEFAULT 'Tax 2',
  "FTotAftTax"      VARCHAR(30),
  "FAmountPaid"     VARCHAR(30),
  "FBalanceDue"     VARCHAR(30),
  "FComments"       VARCHAR(30),
  "FMemo1"          VARCHAR(30),
  "FMemo1E"         BOOLEAN,
  "FMemo2"          VARCHAR(30),
  "FMemo2E"         BOOLEAN,
  "AlignTotToBtm"   BOOLEAN,
  "ShowPymtAdv"     BOOLEAN,
  "LayoutType"      SMALLINT,
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Document headers.
CREATE TABLE IF NOT EXISTS "DocMain" (
  "ID"               CHAR(12),
  "CreatedBy"        VARCHAR(12),
  "CreatedID"        INTEGER,
  "Created"          TIMESTAMP,
  "LastEditedBy"     VARCHAR(12),
  "LastEditedID"     INTEGER,
  "LastEdited"       TIMESTAMP,
  "DocTypeID"        SMALLINT,
  "DocNo"            CHAR(15),
  "DocDate"          DATE,
  "Description"      CHAR(35),
  "TaxTypeID"        INTEGER,
  "Tax2TypeID"       INTEGER,
  "CustomerID"       CHAR(12),
  "VendorID"         CHAR(12),
  "JobID"            CHAR(12),
  "SalesmanID"       CHAR(12),
  "CurrencyID"       CHAR(12),
  "AccountID"        INTEGER,
  "DocNoAsInt"       INTEGER,
  "CurrXRate"        FLOAT,
  "UseFCurr"         BOOLEAN,
  "CurrSym"          VARCHAR(3),
  "CurrCode"         VARCHAR(4),
  "AttnToID"         CHAR(12),
  "AttnToVID"        CHAR(12),
  "AttnTo"           CHAR(50),
  "Dear"             CHAR(40),
  "CustRef"          CHAR(40),
  "OwnRef"           CHAR(40),
  "DONo"             CHAR(40),
  "ShipToName"       VARCHAR(50),
  "ShipToAddress1"   CHAR(40),
  "ShipToAddress2"   CHAR(40),
  "ShipToCity"       CHAR(40),
  "ShipToState"      CHAR(30),
  "ShipToPostCode"   CHAR(15),
  "ShipToCountry"    CHAR(30),
  "ShipToAttnTo"     CHAR(40),
  "TotBefTax"        MONEY,
  "TotTax"           MONEY,
  "TotTax2"          MONEY,
  "TotAftTax"        MONEY,
  "HeaderText"       MEMO,
  "SummaryText"      MEMO,
  "TotReceived"      MONEY,
  "FormatedText"     BLOB,
  "MessageID"        CHAR(12),
  "Status"           CHAR(30),
  "StatusChanged"    DATE,
  "Remarks"          MEMO,
  "DeliveryStatusID" SMALLINT DEFAULT 30,
  "DeliveryLog"      MEMO,
  "ShipToTel"        VARCHAR(20),
  "ShipToFax"        VARCHAR(20),
  "ShipToAddress"    MEMO,
  "HMemo1"           MEMO,
  "HMemo2"           MEMO,
  "FMemo1"           MEMO,
  "FMemo2"           MEMO,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "FindIndex"
  ON "DocMain" ("CustomerID", "DocTypeID", "DocDate", "DocNo") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByDocType"
  ON "DocMain" ("DocTypeID", "DocNo", "DocDate") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByAccountID" ON "DocMain" ("AccountID") COMPRESS NONE;
CREATE NOCASE INDEX IF NOT EXISTS "ByDocTypeDocDate"
  ON "DocMain" ("DocTypeID", "DocDate", "DocNo") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "FindIndex2"
  ON "DocMain" ("VendorID", "DocTypeID", "DocDate", "DocNo") COMPRESS NONE;
CREATE INDEX IF NOT EXISTS "ByRecipientID" ON "DocMain" ("CustomerID") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByJobID" ON "DocMain" ("JobID") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "BySalesManID" ON "DocMain" ("SalesmanID") COMPRESS FULL;

-- Last document number per document type.
CREATE TABLE IF NOT EXISTS "DocSNoCounter" (
  "DocTypeID" INTEGER,
  "SerialNo"  INTEGER,
  PRIMARY KEY ("DocTypeID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Document layouts stored in the database, per document type (MainID = DocTypes.ID).
CREATE TABLE IF NOT EXISTS "DocTemplates" (
  "MainID"       INTEGER,
  "ID"           VARCHAR(12),
  "IsDefault"    BOOLEAN,
  "TemplateName" VARCHAR(40),
  "FileName"     VARCHAR(100),
  "LayoutData"   BLOB,
  "CreatedBy"    VARCHAR(12),
  "Created"      TIMESTAMP,
  "LastEditedBy" VARCHAR(12),
  "LastEdited"   TIMESTAMP,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByMainIDName"
  ON "DocTemplates" ("MainID", "TemplateName") COMPRESS FULL;

-- Document types, built-in and custom, with numbering, e-mail texts and layout choices.
CREATE TABLE IF NOT EXISTS "DocTypes" (
  "ID"                INTEGER,
  "IsCustom"          BOOLEAN,
  "Code"              CHAR(6),
  "Name"              CHAR(20),
  "Prefix"            CHAR(10),
  "Counter"           INTEGER,
  "Subfix"            CHAR(10),
  "LinkedToInvt"      BOOLEAN,
  "AutoSNo"           BOOLEAN,
  "DefFilter"         SMALLINT,
  "LockDate"          DATE,
  "IsMemo"            SMALLINT,
  "RecipType"         SMALLINT,
  "EmailBodyPlain"    MEMO,
  "EmailBodyHTML"     MEMO,
  "DefaultTemplateID" VARCHAR(12),
  "LayoutName1"       VARCHAR(30),
  "LayoutData1"       BLOB,
  "LayoutName2"       VARCHAR(30),
  "LayoutData2"       BLOB,
  "LayoutName3"       VARCHAR(30),
  "LayoutData3"       BLOB,
  "LayoutName4"       VARCHAR(30),
  "LayoutData4"       BLOB,
  "LayoutPreview"     SMALLINT,
  "LayoutPrint"       SMALLINT,
  "LayoutEmail"       SMALLINT,
  "TermsNConditions"  MEMO,
  "EmailSubject"      VARCHAR(150),
  "LayoutType"        SMALLINT DEFAULT 0,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Members of e-mail groups; kept in every company database, nothing uses it.
CREATE TABLE IF NOT EXISTS "EGroupDet" (
  "MainID"       CHAR(12),
  "ID"           CHAR(12),
  "BusinessName" CHAR(40),
  "Salutation"   CHAR(8),
  "Name"         CHAR(35),
  "Email"        CHAR(60),
  "Tel"          CHAR(18),
  "Fax"          CHAR(18),
  PRIMARY KEY ("MainID", "ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByMainBizName"
  ON "EGroupDet" ("MainID", "BusinessName", "Name") COMPRESS FULL;

-- E-mail groups; kept in every company database, nothing uses it.
CREATE TABLE IF NOT EXISTS "EGroupMain" (
  "ID"           CHAR(12),
  "Name"         CHAR(50),
  "CreatedID"    INTEGER,
  "Created"      TIMESTAMP,
  "LastEditedID" INTEGER,
  "LastEdited"   TIMESTAMP,
  "Remarks"      CHAR(100),
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "EGroupMain" ("Name") COMPRESS FULL;

-- The company's e-mail and PayPal defaults (one row).
CREATE TABLE IF NOT EXISTS "EmailBody" (
  "ID"                 VARCHAR(12),
  "RptMessage"         MEMO,
  "EmailMethod"        SMALLINT,
  "Host"               VARCHAR(120),
  "UserID"             VARCHAR(120),
  "Port"               INTEGER,
  "PaypalEmailAC"      VARCHAR(120),
  "PaypalCurrency"     VARCHAR(10),
  "PaypalDisplayText"  VARCHAR(120),
  "PayalDisplayImage"  GRAPHIC,
  "SmtpAuthentication" BOOLEAN,
  "SmtpUserName"       VARCHAR(50),
  "SmtpPassword"       VARCHAR(30),
  "STHTML"             MEMO,
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Structure version of the database, carried by this table's user version; it holds no rows.
CREATE TABLE IF NOT EXISTS "ZolvoDBInfo" (
  "MajorVersion" INTEGER,
  "MinorVersion" VARCHAR(10),
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 13;

-- General ledger accounts.
CREATE TABLE IF NOT EXISTS "GLAccounts" (
  "ID"           SMALLINT,
  "CreatedBy"    VARCHAR(12),
  "CreatedID"    INTEGER,
  "Created"      TIMESTAMP,
  "LastEditedBy" VARCHAR(12),
  "LastEditedID" INTEGER,
  "LastEdited"   TIMESTAMP,
  "Name"         CHAR(40),
  "FinRepID"     SMALLINT,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByFinRepID" ON "GLAccounts" ("FinRepID", "ID") COMPRESS NONE;
CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "GLAccounts" ("Name", "ID") COMPRESS NONE;

-- Group mail messages; kept in every company database, nothing uses it.
CREATE TABLE IF NOT EXISTS "GroupMail" (
  "ID"           CHAR(12),
  "CreatedID"    INTEGER,
  "Created"      TIMESTAMP,
  "LastEditedID" INTEGER,
  "LastEdited"   TIMESTAMP,
  "Date"         DATE,
  "FromEmail"    CHAR(80),
  "FromName"     CHAR(35),
  "To"           CHAR(60),
  "Subject"      CHAR(150),
  "Body"         MEMO,
  "Attachments"  MEMO,
  "Sent"         TIMESTAMP,
  "SentID"       INTEGER,
  "CharSet"      CHAR(30),
  "ContentType"  INTEGER,
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "BySubject" ON "GroupMail" ("Subject") COMPRESS FULL;

-- Inventory main groups.
CREATE TABLE IF NOT EXISTS "InvMGrp" (
  "ID"           CHAR(12),
  "Name"         CHAR(30),
  "CreatedID"    INTEGER,
  "Created"      TIMESTAMP,
  "LastEditedID" INTEGER,
  "LastEdited"   TIMESTAMP,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "InvMGrp" ("Name") COMPRESS FULL;

-- Inventory sub groups.
CREATE TABLE IF NOT EXISTS "InvSGrp" (
  "MainID"       CHAR(12),
  "ID"           CHAR(12),
  "Name"         VARCHAR(50),
  "CreatedBy"    VARCHAR(12),
  "Created"      TIMESTAMP,
  "LastEditedBy" VARCHAR(12),
  "LastEdited"   TIMESTAMP,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "InvSGrp" ("Name") COMPRESS FULL;

-- Inventory items.
CREATE TABLE IF NOT EXISTS "InvtList" (
  "ID"           CHAR(12),
  "MainGrpID"    CHAR(12),
  "SubGrpID"     CHAR(12),
  "CreatedID"    INTEGER,
  "CreatedBy"    VARCHAR(12),
  "Created"      TIMESTAMP,
  "LastEditedID" INTEGER,
  "LastEditedBy" VARCHAR(12),
  "LastEdited"   TIMESTAMP,
  "Image"        GRAPHIC,
  "ProductID"    CHAR(30),
  "Description"  VARCHAR(250),
  "UM"           CHAR(15),
  "CostPrice"    MONEY,
  "SellingPrice" MONEY,
  "TaxID"        INTEGER,
  "Tax2ID"       INTEGER,
  "PTaxID"       INTEGER,
  "PTax2ID"      INTEGER,
  "CatalogueNo"  CHAR(25),
  "VendorNo"     CHAR(25),
  "VendorID"     CHAR(12),
  "Location"     CHAR(20),
  "QtyOnHand"    FLOAT,
  "MinStock"     FLOAT,
  "NonStockItem" BOOLEAN DEFAULT FALSE,
  "Volume"       FLOAT,
  "Weight"       FLOAT,
  "Remarks"      MEMO,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByClass"
  ON "InvtList" ("MainGrpID", "SubGrpID", "ProductID") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByDescripProdID"
  ON "InvtList" ("Description", "ProductID") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByProdIDDescrip"
  ON "InvtList" ("ProductID", "Description") COMPRESS TRAILBYTE;
CREATE NOCASE INDEX IF NOT EXISTS "ByVendorNo"
  ON "InvtList" ("VendorNo", "ProductID") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByCatNoProdID"
  ON "InvtList" ("CatalogueNo", "ProductID") COMPRESS NONE;
CREATE INDEX IF NOT EXISTS "BySubGroupID" ON "InvtList" ("SubGrpID") COMPRESS FULL;

-- Jobs.
CREATE TABLE IF NOT EXISTS "Job" (
  "ID"            CHAR(12),
  "CreatedID"     INTEGER,
  "CreatedBy"     VARCHAR(12),
  "Created"       TIMESTAMP,
  "LastEditedID"  INTEGER,
  "LastEditedBy"  VARCHAR(12),
  "LastEdited"    TIMESTAMP,
  "JobNo"         CHAR(20),
  "Name"          CHAR(30),
  "CustomerID"    CHAR(12),
  "ContractDate"  DATE,
  "DueDate"       DATE,
  "ContractPrice" MONEY,
  "Completed"     BOOLEAN,
  "CompletedOn"   DATE,
  "Description"   MEMO,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "Job" ("Name", "ContractDate") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByContractDate" ON "Job" ("ContractDate", "Name") COMPRESS NONE;
CREATE INDEX IF NOT EXISTS "ByCompleted" ON "Job" ("Completed", "ContractDate") COMPRESS NONE;
CREATE NOCASE INDEX IF NOT EXISTS "ByJobNo" ON "Job" ("JobNo", "Name") COMPRESS NONE;

-- The company's mail messages (customer statements and other messages) kept in the database.
CREATE TABLE IF NOT EXISTS "MailBox" (
  "ID"               VARCHAR(12),
  "EmailTypeID"      INTEGER,
  "Created"          DATE,
  "CreatedBy"        VARCHAR(12),
  "LastEdited"       TIMESTAMP,
  "LastEditedBy"     VARCHAR(12),
  "Date"             DATE,
  "DocNo"            VARCHAR(15),
  "FromName"         VARCHAR(50),
  "FromEmail"        VARCHAR(100),
  "RecipientID"      VARCHAR(12),
  "ToName"           VARCHAR(50),
  "ToContactName"    VARCHAR(50),
  "ToEmail"          VARCHAR(150),
  "CC"               VARCHAR(150),
  "BCC"              VARCHAR(150),
  "Subject"          VARCHAR(150),
  "Body"             MEMO,
  "LayoutID"         VARCHAR(12),
  "Attachments"      MEMO,
  "CharSet"          VARCHAR(40),
  "ContentType"      SMALLINT,
  "DeliveryStatusID" SMALLINT,
  "SentBy"           VARCHAR(15),
  "SentOn"           TIMESTAMP,
  "DocAmount"        MONEY,
  "Remarks"          MEMO,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByTypeIDCreated" ON "MailBox" ("EmailTypeID", "Created") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByDateRecipientID" ON "MailBox" ("Date", "RecipientID") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByTypeDateName"
  ON "MailBox" ("EmailTypeID", "Date", "ToName") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByTypeCDateName"
  ON "MailBox" ("EmailTypeID", "Created", "ToName") COMPRESS FULL;

-- Canned e-mail messages by e-mail type.
CREATE TABLE IF NOT EXISTS "MailBoxCannedMes" (
  "ID"          VARCHAR(12),
  "EmailTypeID" INTEGER,
  "MessageName" VARCHAR(50),
  "Subject"     VARCHAR(150),
  "MessageText" MEMO,
  "PlainText"   MEMO,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByTypeIDSubject"
  ON "MailBoxCannedMes" ("EmailTypeID", "MessageName") COMPRESS FULL;

-- Named message texts.
CREATE TABLE IF NOT EXISTS "MessageBank" (
  "ID"          CHAR(12),
  "Name"        CHAR(30),
  "MessageText" MEMO,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "MessageBank" ("Name") COMPRESS FULL;

-- Payments made against a purchase order (MainID = DocMain.ID).
CREATE TABLE IF NOT EXISTS "Payment" (
  "MainID"           CHAR(12),
  "ID"               CHAR(12),
  "Date"             DATE,
  "PaymentRef"       CHAR(12),
  "PymtMode"         CHAR(15),
  "Description"      CHAR(20),
  "ChqNo"            CHAR(12),
  "ACCode"           INTEGER,
  "Amount"           MONEY,
  "CreatedBy"        VARCHAR(12),
  "Created"          TIMESTAMP,
  "LastEditedBy"     VARCHAR(12),
  "LastEdited"       TIMESTAMP,
  "DeliveryStatusID" SMALLINT,
  "DeliveryLog"      MEMO,
  PRIMARY KEY ("MainID", "ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByMainDate"
  ON "Payment" ("MainID", "Date", "PaymentRef") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByDateRef" ON "Payment" ("Date", "PaymentRef") COMPRESS FULL;

-- Receipts received against a document (MainID = DocMain.ID).
CREATE TABLE IF NOT EXISTS "Receipt" (
  "MainID"           CHAR(12),
  "ID"               CHAR(12),
  "Date"             DATE,
  "ReceiptRef"       CHAR(12),
  "PymtMode"         CHAR(15),
  "Description"      CHAR(20),
  "ChqNo"            CHAR(12),
  "ACCode"           INTEGER,
  "Amount"           MONEY,
  "CreatedBy"        VARCHAR(12),
  "Created"          TIMESTAMP,
  "LastEditedBy"     VARCHAR(12),
  "LastEdited"       TIMESTAMP,
  "DeliveryStatusID" SMALLINT,
  "DeliveryLog"      MEMO,
  PRIMARY KEY ("MainID", "ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByMainDate"
  ON "Receipt" ("MainID", "Date", "ReceiptRef") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByDateRef" ON "Receipt" ("Date", "ReceiptRef") COMPRESS FULL;

-- Customers (Type 1) and vendors (Type 2).
CREATE TABLE IF NOT EXISTS "Recipient" (
  "ID"              CHAR(12),
  "Type"            SMALLINT,
  "CreatedBy"       VARCHAR(12),
  "CreatedID"       INTEGER,
  "Created"         TIMESTAMP,
  "LastEditedBy"    VARCHAR(12),
  "LastEditedID"    INTEGER,
  "LastEdited"      TIMESTAMP,
  "No"              CHAR(10),
  "Name"            VARCHAR(50),
  "Address1"        CHAR(35),
  "Address2"        CHAR(35),
  "City"            CHAR(25),
  "State"           CHAR(25),
  "PostCode"        CHAR(15),
  "Country"         CHAR(25),
  "DebtorType"      BOOLEAN,
  "UseFCurr"        BOOLEAN DEFAULT FALSE,
  "CurrencyID"      INTEGER,
  "AccountID"       INTEGER,
  "CreditLimit"     MONEY,
  "ContactName"     VARCHAR(40),
  "Email"           VARCHAR(100),
  "Mobile"          VARCHAR(20),
  "CreditTerms"     SMALLINT,
  "Tel"             CHAR(20),
  "Fax"             CHAR(20),
  "WebSite"         CHAR(35),
  "ShipToName"      VARCHAR(50),
  "ShipToAddress1"  CHAR(35),
  "ShipToAddress2"  CHAR(35),
  "ShipToCity"      CHAR(25),
  "ShipToState"     CHAR(25),
  "ShipToPostCode"  CHAR(15),
  "ShipToCountry"   CHAR(25),
  "Tax2ID"          SMALLINT,
  "RecipientTypeID" INTEGER,
  "TaxID"           SMALLINT,
  "TaxOverides"     BOOLEAN,
  "SalesmanID"      CHAR(12),
  "Discount"        FLOAT,
  "UseLastPrice"    BOOLEAN,
  "Status"          SMALLINT,
  "Remarks"         MEMO,
  "ContactID"       CHAR(12),
  "ExcMailList"     BOOLEAN,
  "TaxRegNo"        VARCHAR(35),
  "Address"         MEMO,
  "ShipToAddress"   MEMO,
  "ShipToTel"       VARCHAR(20),
  "ShipToFax"       VARCHAR(20),
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByCustomerName" ON "Recipient" ("Type", "Name") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByLastEdit" ON "Recipient" ("LastEditedID", "LastEdited") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByAccountID" ON "Recipient" ("AccountID") COMPRESS NONE;
CREATE NOCASE INDEX IF NOT EXISTS "ByNameType" ON "Recipient" ("Name", "Type") COMPRESS NONE;

-- Reports of the report list, each with its layout file or stored layout (MainID = RptMain.ID).
CREATE TABLE IF NOT EXISTS "RptDetail" (
  "MainID"       INTEGER,
  "ID"           VARCHAR(12),
  "IsDefaultRpt" BOOLEAN,
  "QueryID"      INTEGER,
  "Name"         VARCHAR(100),
  "Author"       VARCHAR(60),
  "Description"  VARCHAR(240),
  "FileName"     VARCHAR(100),
  "LayoutData"   BLOB,
  "CreatedID"    INTEGER,
  "CreatedBy"    VARCHAR(12),
  "Created"      TIMESTAMP,
  "LastEditedID" INTEGER,
  "LastEditedBy" VARCHAR(12),
  "LastEdited"   TIMESTAMP,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByName" ON "RptDetail" ("MainID", "Name") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByFileName" ON "RptDetail" ("FileName") COMPRESS FULL;

-- Report groups of the report list.
CREATE TABLE IF NOT EXISTS "RptMain" (
  "ID"              INTEGER,
  "ReportGroupName" VARCHAR(60),
  "Description"     VARCHAR(400),
  "CreatedID"       INTEGER,
  "CreatedBy"       VARCHAR(12),
  "Created"         TIMESTAMP,
  "LastEditedID"    INTEGER,
  "LastEditedBy"    VARCHAR(12),
  "LastEdited"      TIMESTAMP,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Sales persons.
CREATE TABLE IF NOT EXISTS "Salesman" (
  "ID"           CHAR(12),
  "CreatedBy"    VARCHAR(12),
  "CreatedID"    INTEGER,
  "Created"      TIMESTAMP,
  "LastEditedBy" VARCHAR(12),
  "LastEditedID" INTEGER,
  "LastEdited"   TIMESTAMP,
  "Name"         CHAR(30),
  "JobTitle"     CHAR(15),
  "TelExt"       CHAR(10),
  "TelHome"      CHAR(16),
  "Pager"        CHAR(16),
  "TelMobile"    CHAR(16),
  "Email"        VARCHAR(60),
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByName" ON "Salesman" ("Name") COMPRESS FULL;

-- Log of sent group mails; kept in every company database, nothing uses it.
CREATE TABLE IF NOT EXISTS "SentLog" (
  "MainID"       CHAR(12),
  "ID"           CHAR(12),
  "BusinessName" CHAR(30),
  "EmailTo"      CHAR(60),
  "Status"       SMALLINT,
  "SentOn"       TIMESTAMP,
  "UserID"       INTEGER,
  "Remarks"      CHAR(60),
  PRIMARY KEY ("MainID", "ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByDate"
  ON "SentLog" ("MainID", "SentOn", "EmailTo") COMPRESS FULL;

-- SMTP host settings; kept in every company database, nothing uses it.
CREATE TABLE IF NOT EXISTS "SmtpHost" (
  "ID"          CHAR(12),
  "HostName"    CHAR(100),
  "RequireAuth" BOOLEAN,
  "AuthType"    SMALLINT,
  "UserName"    CHAR(40),
  "Password"    CHAR(30),
  "Reconnect"   INTEGER,
  "Pause"       INTEGER,
  PRIMARY KEY ("ID") COMPRESS TRAILBYTE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

-- Lines of stock movements (MainID = StockMvtMain.ID).
CREATE TABLE IF NOT EXISTS "StockMvtDet" (
  "MainID"      CHAR(12),
  "ID"          CHAR(12),
  "ItemID"      CHAR(12),
  "DocDate"     DATE,
  "RefNo"       CHAR(20),
  "RecipientID" CHAR(12),
  "DocMainID"   CHAR(12),
  "DocDetID"    CHAR(12),
  "QtyIn"       FLOAT,
  "QtyOut"      FLOAT,
  "UnitPrice"   MONEY,
  "UnitPriceF"  MONEY,
  "XRate"       FLOAT,
  PRIMARY KEY ("MainID", "ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1
USER MINOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByRecipientDate"
  ON "StockMvtDet" ("RecipientID", "DocDate", "ItemID") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByRecipientItem"
  ON "StockMvtDet" ("RecipientID", "ItemID", "DocDate") COMPRESS NONE;
CREATE INDEX IF NOT EXISTS "ByDateItemID"
  ON "StockMvtDet" ("DocDate", "ItemID", "RefNo") COMPRESS NONE;
CREATE INDEX IF NOT EXISTS "ByMainIDDocDetID" ON "StockMvtDet" ("MainID", "DocDetID") COMPRESS NONE;
CREATE INDEX IF NOT EXISTS "ByItemIDDate"
  ON "StockMvtDet" ("ItemID", "DocDate", "RefNo") COMPRESS NONE;

-- Stock movements (stock in and out per document or by hand).
CREATE TABLE IF NOT EXISTS "StockMvtMain" (
  "ID"           CHAR(12),
  "CreatedID"    INTEGER,
  "Created"      TIMESTAMP,
  "LastEditedID" INTEGER,
  "LastEdited"   TIMESTAMP,
  "DocMainID"    CHAR(12),
  "DocDate"      DATE,
  "RefNo"        CHAR(20),
  "RecipientID"  CHAR(12),
  "Description"  CHAR(40),
  "Total"        MONEY,
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1
USER MINOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByDocMainID" ON "StockMvtMain" ("DocMainID") COMPRESS FULL;
CREATE NOCASE INDEX IF NOT EXISTS "ByDateRefNo"
  ON "StockMvtMain" ("DocDate", "RefNo") COMPRESS FULL;
CREATE INDEX IF NOT EXISTS "ByRecipientID" ON "StockMvtMain" ("RecipientID") COMPRESS FULL;

-- First taxes (rates).
CREATE TABLE IF NOT EXISTS "Tax" (
  "ID"          AUTOINC,
  "TaxType"     CHAR(2),
  "TaxCode"     CHAR(5),
  "Description" CHAR(30),
  "TaxRate"     FLOAT,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
DESCRIPTION 'Tax'
USER MAJOR VERSION 1
LAST AUTOINC 3;

CREATE NOCASE INDEX IF NOT EXISTS "ByTaxCode" ON "Tax" ("TaxCode") COMPRESS NONE;

-- Second taxes (rates).
CREATE TABLE IF NOT EXISTS "Tax2" (
  "ID"          AUTOINC,
  "TaxType"     CHAR(2),
  "TaxCode"     CHAR(5),
  "Description" CHAR(30),
  "TaxRate"     FLOAT,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
DESCRIPTION 'Tax'
USER MAJOR VERSION 1;

CREATE NOCASE INDEX IF NOT EXISTS "ByTaxCode" ON "Tax2" ("TaxCode") COMPRESS NONE;

-- To-do items.
CREATE TABLE IF NOT EXISTS "ToDoList" (
  "ID"           CHAR(12),
  "CreatedID"    CHAR(12),
  "CreatedBy"    VARCHAR(12),
  "Created"      TIMESTAMP,
  "LastEditedID" CHAR(12),
  "LastEditedBy" VARCHAR(12),
  "LastEdited"   TIMESTAMP,
  "EnteredBy"    INTEGER,
  "ActionBy"     INTEGER,
  "Description"  MEMO,
  "StartDate"    TIMESTAMP,
  "DueDate"      TIMESTAMP,
  "Priority"     SMALLINT,
  "Completed"    BOOLEAN,
  "CompletedOn"  TIMESTAMP,
  "UEnteredBy"   VARCHAR(12),
  "UForActionBy" VARCHAR(12),
  PRIMARY KEY ("ID") COMPRESS FULL
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByDate"
  ON "ToDoList" ("Completed", "DueDate", "Priority") COMPRESS FULL;

-- Units of measure.
CREATE TABLE IF NOT EXISTS "UnitMeasure" (
  "ID"          VARCHAR(12),
  "UnitMeasure" VARCHAR(15),
  PRIMARY KEY ("RecordID") COMPRESS NONE
)
LOCALE CODE 0
USER MAJOR VERSION 1;

CREATE INDEX IF NOT EXISTS "ByName" ON "UnitMeasure" ("UnitMeasure") COMPRESS NONE;

-- Users, passwords and per-module permission levels.
-- The table password setting that guards this table is applied outside this script.
CREATE TABLE IF NOT EXISTS "User" (
  "ID"                AUTOINC,
  "UserName"          CHAR(12),
  "Password"          VARCHAR(128), -- a salted password hash, not the password
  "Administrator"     BOOLEAN,
  "LastEditedBy"      VARCHAR(12),
  "LastEditedID"      INTEGER,
  "LastEdited"        TIMESTAMP,
  "CreatedBy"         VARCHAR(12),
  "CreatedID"         INTEGER,
  "Created"           TIMESTAMP,
  "FirstName"         CHAR(20),
  "LastName"          CHAR(20),
  "Email"             CHAR(50),
  "Tel"               CHAR(20),
  "PidReports"        SMALLINT,
  "PidReportsPrvw"    SMALLINT,
  "PidUsers"          SMALLINT,
  "PidSettings"       SMALLINT,
  "PidInvoices"       SMALLINT,
  "pIDSalesOrd"       SMALLINT,
  "PidQuotations"     SMALLINT,
  "PidCreditNotes"    SMALLINT,
  "PidDebitNotes"     SMALLINT,
  "PidDeliveryOrds"   SMALLINT,
  "PidPackLists"      SMALLINT,
  "PidProformaInv"    SMALLINT,
  "PidPurchaseOrd"    SMALLINT,
  "PidCustomDocs"     SMALLINT,
  "PidMailBroadcast"  SMALLINT,
  "PidInventory"      SMALLINT,
  "PidInventoryCost"  SMALLINT,
  "PidStockMvt"       SMALLINT,
  "PidCustomers"      SMALLINT,
  "PidVendors"        SMALLINT,
  "PidReceipts"       SMALLINT,
  "PidAccounts"       SMALLINT,
  "PidSalesPersons"   SMALLINT,
  "PidJobs"           SMALLINT,
  "PidToDoList"       SMALLINT,
  "PidLettersFaxes"   SMALLINT,
  "PidCustStatements" SMALLINT,
  "PidOthers1"        SMALLINT,
  "PidOthers2"        SMALLINT,
  "PidOthers3"        SMALLINT,
  "PidOthers4"        SMALLINT,
  "PidOthers5"        SMALLINT,
  PRIMARY KEY ("ID") COMPRESS NONE
)
LOCALE CODE 0
DESCRIPTION 'User Table'
USER MAJOR VERSION 1
LAST AUTOINC 1;

CREATE UNIQUE NOCASE INDEX IF NOT EXISTS "ByUserName" ON "User" ("UserName") COMPRESS NONE;
