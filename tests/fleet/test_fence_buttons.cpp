// Export and Import on the geo-fence page of the whole window: a file written by Export brings
// the fences back, a file with a wrong line is refused in one box naming the line.
#include "app/FrmMain.h"
#include "core/DataFolder.h"
#include "core/Dialogs.h"
#include "geo/GeoFencePage.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestFenceButtons : public QObject {
    Q_OBJECT

    QTemporaryDir* dir = nullptr;
    QList<TMessageRequest> messages;
    QList<TFileRequest> requests;
    QString nextFile;

    void Click(QPushButton* button, const QString& answer)
    {
        nextFile = answer;
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void init()
    {
        dir = new QTemporaryDir;
        SetAppDataFolder(dir->path());
        messages.clear();
        requests.clear();
        Dialogs::SetMessageHandler([this](const TMessageRequest& r) { messages << r; });
        Dialogs::SetFileHandler([this](const TFileRequest& r) {
            requests << r;
            return nextFile;
        });
    }
    void cleanup()
    {
        Dialogs::SetMessageHandler(nullptr);
        Dialogs::SetFileHandler(nullptr);
        delete dir;
    }

    void exportThenImportThroughTheButtons()
    {
        TFrmMain w;
        QCOMPARE(w.btn_GeoExport->text(), QStringLiteral("Export Fences..."));
        // They do not talk to the tracker, so they work with the port closed.
        QVERIFY(w.btn_GeoExport->isEnabled() && w.btn_GeoImport->isEnabled());
        w.GeoFences[6] = TGeoFence{7, "Depot", 113.945617, 22.917922, 114, 22.5, w.GeoFences[6].ListNode};
        w.GeoFences[0].FenceName = "Gate";

        // No extension given: GeoJSON, beside the parameter files.
        Click(w.btn_GeoExport, dir->filePath("param/site"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).Text));
        QCOMPARE(requests.last().Folder, dir->filePath("param"));
        QVERIFY(requests.last().Save);
        QVERIFY(QFile::exists(dir->filePath("param/site.geojson")));

        w.GeoFences[6].FenceName = "Changed";
        w.GeoFences[20].LTLatitude = 5;
        Click(w.btn_GeoImport, dir->filePath("param/site.geojson"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).Text));
        QCOMPARE(w.GeoPage->vtListGetText(6, 1), QStringLiteral("Depot"));
        QCOMPARE(w.GeoPage->vtListGetText(6, 2), QStringLiteral("22.917922"));
        QCOMPARE(w.GeoPage->vtListGetText(0, 1), QStringLiteral("Gate"));
        QVERIFY(w.GeoFences[20].IsEmpty());

        // A cancelled dialog does nothing.
        Click(w.btn_GeoImport, QString());
        QVERIFY(messages.isEmpty());

        // One wrong line: one error box naming it, and the table as it was.
        const QString bad = dir->filePath("bad.csv");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("number,name,lt_longitude,lt_latitude,rb_longitude,rb_latitude\n1,A,1,2,3,4\n2,B,1,2,3\n");
        f.close();
        Click(w.btn_GeoImport, bad);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].Icon, TMsgIcon::Error);
        QVERIFY2(messages[0].Text.contains("\nLine 3: "), qPrintable(messages[0].Text));
        QCOMPARE(w.GeoPage->vtListGetText(0, 1), QStringLiteral("Gate"));
        QCOMPARE(w.GeoFences[6].FenceName, QByteArray("Depot"));

        // A file that cannot be written is reported, not thrown into the event loop.
        messages.clear();
        Click(w.btn_GeoExport, dir->filePath("no/folder/x.csv"));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].Text.startsWith("Cannot create file"));
    }

    // A map program's areas: the box says what became of them before the 64 fences go, and
    // Cancel keeps the fences on the page.
    void importOfAnotherProgramsKmlAsksWithItsChanges()
    {
        TFrmMain w;
        w.GeoFences[9].FenceName = "Kept";
        const QString path = dir->filePath("param/zones.kml");
        QVERIFY(QDir().mkpath(dir->filePath("param")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"(<kml><Document>
            <Placemark><name>Loading Area Number Seven</name><Polygon><outerBoundaryIs><LinearRing>
              <coordinates>13.45,52.5 13.46,52.51 13.47,52.5 13.46,52.49 13.45,52.5</coordinates>
            </LinearRing></outerBoundaryIs></Polygon></Placemark>
            <Placemark><name>Office</name><Point><coordinates>13.41,52.515</coordinates></Point></Placemark>
            </Document></kml>)");
        f.close();
        QList<TQuestionRequest> questions;
        bool answer = false;
        Dialogs::SetQuestionHandler([&](const TQuestionRequest& q) {
            questions << q;
            return answer;
        });

        Click(w.btn_GeoImport, path);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions[0].Text.startsWith(QStringLiteral("Importing \"%1\" replaces the 64 fences").arg(path)),
                 qPrintable(questions[0].Text));
        for (const char* said : {"Placemark 1: the name \"Loading Area Number Seven\" is cut to \"Loading Area Number\"",
                                 "Placemark 1: the polygon is not a rectangle", "(100%)",
                                 "Placemark 1: \"Loading Area Number\" becomes fence 1",
                                 "Placemark 2: a Point is not an area: skipped"})
            QVERIFY2(questions[0].Text.contains(QLatin1String(said)), qPrintable(questions[0].Text));
        QCOMPARE(questions[0].Yes, QStringLiteral("Replace the fences"));
        QCOMPARE(w.GeoPage->vtListGetText(9, 1), QStringLiteral("Kept"));
        QVERIFY(w.GeoFences[0].FenceName.isEmpty());
        QVERIFY(messages.isEmpty());

        answer = true;
        Click(w.btn_GeoImport, path);
        QCOMPARE(questions.size(), 2);
        QCOMPARE(w.GeoPage->vtListGetText(0, 1), QStringLiteral("Loading Area Number"));
        QCOMPARE(w.GeoPage->vtListGetText(0, 2), QStringLiteral("52.51"));
        QVERIFY(w.GeoFences[9].FenceName.isEmpty());
        Dialogs::SetQuestionHandler(nullptr);

        // Export as KML and back: the same fences, and no question for our own file.
        Click(w.btn_GeoExport, dir->filePath("param/back.kml"));
        w.GeoFences[0].FenceName = "Changed";
        Click(w.btn_GeoImport, dir->filePath("param/back.kml"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).Text));
        QCOMPARE(w.GeoFences[0].FenceName, QByteArray("Loading Area Number"));
    }
};

QTEST_MAIN(TestFenceButtons)
#include "test_fence_buttons.moc"
