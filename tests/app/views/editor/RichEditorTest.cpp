// The rich text view driven like a user drives it: typed keys open and close completions,
// Return continues lists, clicks toggle task boxes and open links, pastes turn addresses into
// links (titles from a real HTTP server on loopback), the input method's composition leaves
// the styling alone and width changes restyle only once the resizing rests.
#include "EditorFixture.h"
#include "TestSupport.h"

#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "views/editor/EditorDrawing.h"
#include "model/LinkTitleFetcher.h"
#include "views/editor/MarkdownHighlighter.h"
#include "vault/LinkTitle.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace zelk::test {

namespace {

// Drives a real editor through an EditorFixture with typed keys, clicks, pastes and input method
// events, then compares the note's text, the caret, the emitted signals or the highlighter's
// result with what is expected. The row structs feed parameterized suites, where each row gets a
// fresh fixture; the single tests cover sequences that don't fit a table. Some tests change state
// shared by the whole process, such as the diagram vault, the handler for web addresses, the
// clipboard or a stored setting. The vault, the handler and the setting are put back so that later
// tests start clean. Anything the editor does later is awaited with a timeout instead of a fixed
// sleep.
struct Typed
{
    const char *name;
    const char *typed;
    // "none", or the kind's name and the query after a colon.
    const char *completion;
};

void PrintTo(const Typed &row, std::ostream *os) { *os << row.name; }

// Flattens a completion to one string so that a row can state kind and query together. An open
// completion with nothing typed yet gives "tag:", which stays distinct from "none".
QString describe(const std::optional<EditorController::Completion> &completion)
{
    if (!completion)
        return QStringLiteral("none");
    // Indexed by the numeric value of the completion's kind, so the names must stay in the enum's
    // order, and a new kind needs its name here or the lookup reads past the end.
    static const char *const kinds[] = {"note", "tag", "command", "diagram"};
    return QString::fromLatin1(kinds[int(completion->kind)]) + u':' + completion->query;
}

class RichEditorTokens : public ::testing::TestWithParam<Typed>
{};

// The completion is read after the last key only, so a row that ends in "none" may have had one
// open on the way, as "# " does after its first character.
TEST_P(RichEditorTokens, TypingOpensTheCompletionOfItsTrigger)
{
    EditorFixture f;
    f.type(str(GetParam().typed));
    EXPECT_EQ(describe(f.controller->completion()), str(GetParam().completion));
}

// The rows pair what opens a completion with its near misses. A trigger counts at the line's start
// or after a blank, so "text /h2" gives the command query "h2" while "a#b" and the slashes of a
// web address give nothing. Blanks end a tag but belong to a note query, and a single closing
// bracket already ends a diagram embed. The last two rows differ by one character and hold the
// length limit between them.
const Typed typedRows[] = {
    {"tag_at_line_start", "#", "tag:"},
    {"space_closes_tag", "# ", "none"},
    {"after_a_letter_hash", "a#b", "none"},
    {"after_a_letter_at", "x@y", "none"},
    {"note_query_keeps_spaces", "@Team meeting", "note:Team meeting"},
    {"command_after_space", "text /h2", "command:h2"},
    {"web_address_is_no_command", "see https://example.org/docs", "none"},
    {"tag_holds_slash", "#area/pro", "tag:area/pro"},
    {"diagram_embed", "Intro ![[Pla", "diagram:Pla"},
    {"closed_embed", "![[Pla]", "none"},
    {"query_of_49_units", "@aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "note:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {"query_of_50_units", "@aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "none"},
};
// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Typed, RichEditorTokens, ::testing::ValuesIn(typedRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Closing with Escape is remembered for the trigger it happened at, not for the whole editor: more
// letters at that trigger stay quiet, while a new trigger opens as usual.
TEST(RichEditorTokensEscape, TypingAfterEscapeKeepsItClosedUntilAnotherTrigger)
{
    EditorFixture f;
    f.controller->setNoteTitles({QStringLiteral("Plan")});
    f.type(QStringLiteral("@Pl"));
    ASSERT_TRUE(f.controller->completion());
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.controller->completion());
    // Escape closes the list only; the typed characters stay in the note.
    EXPECT_EQ(f.text(), QStringLiteral("@Pl"));
    f.type(QStringLiteral("an"));
    EXPECT_FALSE(f.controller->completion());
    f.type(QStringLiteral(" #wo"));
    EXPECT_EQ(describe(f.controller->completion()), QStringLiteral("tag:wo"));
    // Back at the first trigger, which may open again now.
    f.moveTo(3);
    // The query runs from the trigger to the caret, not to the word's end: the text begins with
    // "@Plan", but at position 3 the query is "Pl".
    EXPECT_EQ(describe(f.controller->completion()), QStringLiteral("note:Pl"));
}

// One press of Return: the note and caret before it, and the note and caret after it. The expected
// caret is an absolute position in the whole text, not in its line.
struct Continued
{
    const char *name;
    const char *text;
    int caret; // -1: at the end
    const char *expected;
    int expectedCaret;
};

void PrintTo(const Continued &row, std::ostream *os) { *os << row.name; }

class RichEditorReturn : public ::testing::TestWithParam<Continued>
{};

// Loads the row's text, presses Return once and checks both text and caret, since a right text
// with the caret before the new marker would still break typing on.
TEST_P(RichEditorReturn, ContinuesOrEndsTheList)
{
    const Continued &row = GetParam();
    EditorFixture f;
    f.load(str(row.text), row.caret);
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.text(), str(row.expected));
    EXPECT_EQ(f.caret(), row.expectedCaret);
    // One step of the history, as typing the break is.
    f.editor->undo();
    EXPECT_EQ(f.text(), str(row.text));
}

// In the first row the text has 10 characters, the break adds 1 and the marker "- [ ] " adds 6, so
// the caret lands at 17. Splitting "- item" at 4 moves "em" behind a new marker and leaves the
// caret before it, at 4 + 1 + 2 = 7. A marker with nothing after it is removed instead of
// repeated. The last row holds the largest signed 64-bit number, which has no successor, so the
// break stays plain and nothing overflows.
const Continued continuedRows[] = {
    {"done_task_continues_open", "- [x] done", -1, "- [x] done\n- [ ] ", 17},
    {"open_task", "- [ ] open", -1, "- [ ] open\n- [ ] ", 17},
    {"capital_x_is_a_bullet", "- [X] Big", -1, "- [X] Big\n- ", 12},
    {"numbered", "3. third", -1, "3. third\n4. ", 12},
    {"quote", "> said", -1, "> said\n> ", 9},
    {"bare_bullet_ends_the_list", "one\n- ", -1, "one\n", 4},
    {"indented_item_plain_break", "  - item", -1, "  - item\n", 9},
    {"split_in_the_middle", "- item", 4, "- it\n- em", 7},
    {"no_list", "plain", -1, "plain\n", 6},
    {"number_too_large", "9223372036854775807. x", -1, "9223372036854775807. x\n", 23},
};
INSTANTIATE_TEST_SUITE_P(Lines, RichEditorReturn, ::testing::ValuesIn(continuedRows),
                         [](const auto &info) { return std::string(info.param.name); });

// An open completion changes what Return does even when it has nothing to offer: the line begins
// with a bullet, yet no new bullet is added.
TEST(RichEditorReturnPopup, ReturnWithNoRowsIsAPlainBreakEvenInAList)
{
    EditorFixture f;
    f.load(QStringLiteral("- "));
    f.type(QStringLiteral("/zzz"));
    ASSERT_TRUE(f.controller->completion());
    // Both conditions are needed for the case: the completion is open, and its list is empty. With
    // rows in it, Return would be tested for something else.
    ASSERT_TRUE(f.controller->items().empty());
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.text(), QStringLiteral("- /zzz\n"));
}

// Switching to the raw source drops the styling and the completions, but list continuation works
// on the text itself and stays.
TEST(RichEditorMarkdown, RawSourceHasNoStylingNorCompletionButContinuesLists)
{
    EditorFixture f;
    f.load(QStringLiteral("# Title\n- item"));
    EXPECT_FALSE(f.editor->highlighter()->result().runs.empty());
    f.editor->setShowsMarkdown(true);
    EXPECT_TRUE(f.editor->highlighter()->result().runs.empty());
    EXPECT_EQ(f.editor->document()->defaultFont().family(), MarkdownStyler::baseFont(true).family());
    // The blank before the trigger matters: in the styled view this text would open a note
    // completion, so the missing one is due to the raw mode alone.
    f.type(QStringLiteral(" @Pl"));
    EXPECT_FALSE(f.controller->completion());
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.text(), QStringLiteral("# Title\n- item @Pl\n- "));
    // Switching back must restyle the existing text at once, without an edit or a caret move to
    // set it off.
    f.editor->setShowsMarkdown(false);
    EXPECT_FALSE(f.editor->highlighter()->result().runs.empty());
}

// Each click must be an undo step of its own, which is why two undos bring back both lines.
TEST(RichEditorTasks, AClickTogglesTheBoxAndUndoRestoresIt)
{
    EditorFixture f;
    const QString text = QStringLiteral("Shopping\n- [ ] Buy milk\n- [X] Bread");
    f.load(text, 0);
    // The first line and its break take 9 characters, and 3 further on is the character between
    // the brackets.
    f.click(9 + 3);
    EXPECT_EQ(f.text(), QStringLiteral("Shopping\n- [x] Buy milk\n- [X] Bread"));
    EXPECT_EQ(f.caret(), 0) << "the click is no caret move";
    // The second task starts at 9 + 15 = 24. A capital X counts as done for a click and is
    // cleared, although Return treats the same line as a plain bullet.
    f.click(24 + 3);
    EXPECT_EQ(f.text(), QStringLiteral("Shopping\n- [x] Buy milk\n- [ ] Bread"));
    f.editor->undo();
    f.editor->undo();
    EXPECT_EQ(f.text(), text);
}

// Read-only blocks the edit but not the navigation: the click on the box leaves the text as it
// was, while note and tag links still emit their signals.
TEST(RichEditorTasks, AReadOnlyViewTogglesNothingButOpensLinks)
{
    EditorFixture f(false);
    const QString text = QStringLiteral("- [ ] Call [[Plan]] about #work");
    f.editor->setText(text);
    QSignalSpy notes(f.editor, &RichEditor::openNote);
    QSignalSpy tags(f.editor, &RichEditor::openTag);
    // Position 3 is inside the task's brackets, the same spot that toggles in an editable view.
    f.click(3);
    EXPECT_EQ(f.text(), text);
    f.click(text.indexOf(u"Plan") + 1);
    ASSERT_EQ(notes.size(), 1);
    // The signals carry the bare name, without the brackets of a note link or the hash of a tag.
    EXPECT_EQ(notes[0][0].toString(), QStringLiteral("Plan"));
    f.click(text.indexOf(u"#work") + 2);
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0][0].toString(), QStringLiteral("work"));
    // A read-only view never reveals the markup of a line.
    EXPECT_FALSE(f.editor->highlighter()->activeLine());
}

// The embed is a clickable picture while the caret is on another line and plain source once the
// caret enters its line, so the test checks both with the same text.
TEST(RichEditorTasks, AClickOnADiagramPictureOpensItOnlyOffTheCaretLine)
{
    TempFolder folder;
    copyFolder(fixturePath(QStringLiteral("vault")), folder.path());
    // The vault for diagrams is shared by the whole process. It points to a temporary copy here
    // and is cleared at the end, before the folder goes away.
    DiagramSnapshot::setVault(Vault(folder.path()));
    EditorFixture f;
    QSignalSpy opened(f.editor, &RichEditor::openDiagram);
    // The caret starts on the first line, which leaves the embed on the second line free to be
    // drawn.
    f.load(QStringLiteral("Plans\n![[Launch plan.canvas]]\nend"), 0);
    const StyleResult &result = f.editor->highlighter()->result();
    ASSERT_EQ(result.diagrams.size(), 1u);
    const auto picture = EditorDrawing::imageRect(*f.editor->document(), result, result.diagrams[0].index);
    ASSERT_TRUE(picture);
    // The picture's rectangle is in document coordinates, while the mouse event needs viewport
    // coordinates, so the scroll offset is taken off.
    const QPoint inside = picture->center().toPoint() - QPoint(0, f.editor->verticalScrollBar()->value());
    QTest::mouseClick(f.editor->viewport(), Qt::LeftButton, {}, inside);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("Launch plan"));
    EXPECT_EQ(f.caret(), 0);
    // On the caret's line the embed is its source, with no picture to click.
    f.moveTo(8);
    EXPECT_TRUE(f.editor->highlighter()->result().diagrams.empty());
    DiagramSnapshot::setVault(std::nullopt);
}

// Receives web addresses in place of the desktop's browser. The handler is called by its name
// through Qt's meta-object system, so the method has to be a slot taking one QUrl, and the class
// needs the moc output included at the end.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// A plain click on a web link is for placing the caret, so it must open nothing; the same click
// with Control held opens the address.
TEST(RichEditorTasks, WebLinksOpenOnlyWithControl)
{
    EditorFixture f;
    const QString text = QStringLiteral("Read [the docs](https://example.org/docs) now\nsecond line");
    f.load(text, text.size());
    UrlRecorder recorder;
    // While this is set, https addresses go to the recorder and no browser is started by the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // The first "docs" is in the link's visible text, not in the address, which is hidden while
    // the caret is elsewhere.
    const qsizetype at = text.indexOf(u"docs");
    f.click(at);
    EXPECT_TRUE(recorder.opened.isEmpty());
    // A plain click can leave the caret on the link's line, where the markup shows and shifts the
    // text. Going back to the second line gives the next click the same layout as the first.
    f.moveTo(text.size());
    f.click(at, Qt::ControlModifier);
    // Unset before the assertions, because a failing ASSERT returns at once and would leave the
    // handler pointing at a destroyed local recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://example.org/docs")));
}

// Restyling during a composition is held back even when the caret changes lines; the commit then
// brings the active line up to date.
TEST(RichEditorPreedit, CompositionMovesNoStylingUntilItEnds)
{
    EditorFixture f;
    f.load(QStringLiteral("# One\n# Two"), 2);
    ASSERT_TRUE(f.editor->highlighter()->activeLine());
    EXPECT_EQ(f.editor->highlighter()->activeLine()->start, 0);
    // The input method composes and puts the caret on the next line meanwhile.
    QInputMethodEvent composing(QStringLiteral("ka"), {{QInputMethodEvent::Selection, 7, 0, {}}});
    QApplication::sendEvent(f.editor, &composing);
    // Proves that the caret really left the first line; without this the next check would pass for
    // an editor that ignored the event.
    ASSERT_EQ(f.editor->textCursor().blockNumber(), 1);
    EXPECT_EQ(f.editor->highlighter()->activeLine()->start, 0);
    QInputMethodEvent done;
    // A commit string with no preedit text ends the composition, and the active line follows to
    // the second heading at 6.
    done.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(f.editor, &done);
    ASSERT_TRUE(f.editor->highlighter()->activeLine());
    EXPECT_EQ(f.editor->highlighter()->activeLine()->start, 6);
}

// Lines typed into an empty editor (a new note's) stand as far apart as the same lines loaded,
// a heading's included.
TEST(RichEditorSpacing, TypedLinesAreSpacedAsLoadedOnes)
{
    const QString text = QStringLiteral("First line\n## Part\nSecond line\n- item");
    EditorFixture typed;
    for (const QString &line : text.split(u'\n')) {
        // The caret is at 0 only before the first line, so Return is pressed between lines and not
        // before the first. The list item comes last because of what Return does after it.
        if (typed.caret() > 0)
            typed.press(Qt::Key_Return);
        // Return after the item would continue the list.
        typed.type(line);
    }
    ASSERT_EQ(typed.text(), text);
    EditorFixture loaded;
    loaded.load(text);
    // Lets queued work of both editors finish before their layouts are measured.
    QCoreApplication::processEvents();
    // Tops are rounded to whole pixels, so tiny differences in the layout's fractions don't count.
    const auto tops = [](const EditorFixture &f) {
        QList<int> found;
        for (QTextBlock block = f.editor->document()->begin(); block.isValid(); block = block.next())
            found << qRound(f.editor->document()->documentLayout()->blockBoundingRect(block).top());
        return found;
    };
    EXPECT_EQ(tops(typed), tops(loaded));
    // Equal tops could also mean that both notes are spaced wrongly, so the typed blocks' formats
    // are checked against the fixed values as well.
    for (QTextBlock block = typed.editor->document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight)) << block.text().toStdString();
        EXPECT_EQ(block.blockFormat().lineHeight(), 7) << block.text().toStdString();
        EXPECT_EQ(block.blockFormat().bottomMargin(), 4) << block.text().toStdString();
    }
}

// The styled width is expected to be the editor's width less 8, so 712 at first and 492 after the
// resize, each within one pixel.
TEST(RichEditorWidth, ARestyleForANewWidthWaitsForTheResizingToRest)
{
    EditorFixture f;
    f.load(QStringLiteral("text"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(f.editor->styledWidth() - (720 - 8)) < 1; }, 5000))
        << f.editor->styledWidth();
    f.editor->resize(500, 480);
    // Right after the resize the old 712 must still stand. A restyle on every step of a drag would
    // already give 492 here.
    EXPECT_GT(f.editor->styledWidth(), 700) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(f.editor->styledWidth() - (500 - 8)) < 1; }, 5000))
        << f.editor->styledWidth();
}

// Goes through the system clipboard and the key shortcut, so the editor's own paste handling runs.
// What the clipboard held before is replaced.
void paste(EditorFixture &f, const QString &text)
{
    QApplication::clipboard()->setText(text);
    f.press(Qt::Key_V, Qt::ControlModifier);
}

struct Pasted
{
    const char *name;
    const char *clipboard;
    const char *after;
};

void PrintTo(const Pasted &row, std::ostream *os) { *os << row.name; }

class RichEditorPasteOver : public ::testing::TestWithParam<Pasted>
{};

// The word at 4 to 8 is selected, so an address has a text to wrap. One undo must bring back the
// word, whichever way the paste replaced it.
TEST_P(RichEditorPasteOver, TheSelectedWord)
{
    EditorFixture f;
    f.load(QStringLiteral("see docs here"));
    f.select(4, 8);
    paste(f, str(GetParam().clipboard));
    EXPECT_EQ(f.text(), str(GetParam().after));
    f.editor->undo();
    EXPECT_EQ(f.text(), QStringLiteral("see docs here"));
}

// Blanks around an address are trimmed before it is judged, but one inside makes the clipboard
// plain text. Only http and https addresses become links; in the other rows the pasted text simply
// replaces the selected word.
const Pasted pastedRows[] = {
    {"address_becomes_a_link", "  https://example.org/a?b=c \n", "see [docs](https://example.org/a?b=c) here"},
    {"plain_http", "http://example.org", "see [docs](http://example.org) here"},
    {"text_with_a_space_is_plain", "https://example.org/a b", "see https://example.org/a b here"},
    {"no_web_address_is_plain", "ftp://example.org/a", "see ftp://example.org/a here"},
};
INSTANTIATE_TEST_SUITE_P(Clipboard, RichEditorPasteOver, ::testing::ValuesIn(pastedRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Checks two separate barriers in front of a title fetch: the test on the address and the user's
// setting. In both cases the address must be left as plain text.
TEST(RichEditorPaste, NoFetchWhenTurnedOffOrForThisMachine)
{
    EditorFixture f;
    int fetches = 0;
    // The real address test is kept and only the fetch is wrapped, so the counter shows whether
    // the editor got as far as asking for a title.
    f.editor->setTitleSource({LinkTitle::isFetchable, [&](const QUrl &url) {
                                  ++fetches;
                                  return LinkTitleFetcher::title(url);
                              }});
    paste(f, QStringLiteral("http://localhost:8080/page"));
    EXPECT_EQ(f.text(), QStringLiteral("http://localhost:8080/page"));
    // This address would not be refused as a local one, so the stored setting has to stop it. The
    // key is removed again straight after the paste, ahead of the checks.
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(RichEditor::fetchLinkTitlesKey, false);
    f.load({});
    paste(f, QStringLiteral("https://example.org/page"));
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(RichEditor::fetchLinkTitlesKey);
    EXPECT_EQ(f.text(), QStringLiteral("https://example.org/page"));
    EXPECT_EQ(fetches, 0);
}

// python3's http.server on 127.0.0.1, serving a folder, on a port of its choosing.
class PageServer
{
public:
    // Starts the server and blocks until it has announced its port. If python3 is missing or stays
    // silent for 10 seconds, the port remains 0, which the caller has to check.
    explicit PageServer(const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free one, so parallel runs don't collide. The -u switch
        // turns off output buffering, which would otherwise hold the announcement back in the
        // pipe.
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                    QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("--directory"), folder});
        static const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        QByteArray said;
        while (port == 0 && m_process.waitForReadyRead(10000)) {
            // Output may arrive in pieces, so it is collected and searched as a whole each time.
            said += m_process.readAll();
            if (const auto match = serving.match(QString::fromUtf8(said)); match.hasMatch())
                port = match.captured(1).toUShort();
        }
    }
    // Stops the server and waits for its exit, so that it is not still running when the QProcess
    // member is destroyed.
    ~PageServer()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path); }

    quint16 port = 0;

private:
    QProcess m_process;
};

// Two pastes of one address produce two identical placeholders, and an older link has the same
// characters. Each title must go to the place its own paste made, which a search for the text
// could not tell apart.
TEST(RichEditorPaste, TitlesFromARealServerFillTheirOwnPlaceholders)
{
    TempFolder site;
    site.write(QStringLiteral("page.html"),
               "<html><head><title>Docs &amp; more</title></head><body>x</body></html>");
    // Declared after the folder it serves and before the editor that asks it, so destruction runs
    // the other way round: editor, server, folder.
    PageServer server(site.path());
    ASSERT_NE(server.port, 0);
    const QString address = server.url(QStringLiteral("page.html"));

    EditorFixture f;
    // Only the one test server is admitted, on the address it listens on.
    f.editor->setTitleSource({[&](const QUrl &url) { return url.port() == server.port; },
                              [](const QUrl &url) {
                                  LinkTitleFetcher::Options options;
                                  // Stands in for the usual vetting, which would turn down an
                                  // address on this machine, and names the loopback address as the
                                  // one to connect to.
                                  options.vet = [](const QUrl &) { return std::optional<QStringList>(QStringList{QStringLiteral("127.0.0.1")}); };
                                  return LinkTitleFetcher::fetch(url, options).then(
                                      [](const LinkTitleFetcher::Outcome &outcome) { return outcome.title; });
                              }});
    // An older link the user wrote that looks exactly like the placeholder.
    const QString older = u'[' + address + QStringLiteral("](") + address + QStringLiteral(")");
    f.load(older + QStringLiteral("\nNew: "));
    paste(f, address);
    // Typing goes on while the first fetch may still be running, so its placeholder has to be
    // found again after later edits.
    f.type(QStringLiteral(" and "));
    paste(f, address);
    // The page's title holds "&amp;amp;" in its source, and the link must show the decoded
    // character.
    const QString titled = QStringLiteral("[Docs & more](") + address + u')';
    const QString expected = older + QStringLiteral("\nNew: ") + titled + QStringLiteral(" and ") + titled;
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.text() == expected; }, 15000));
    // Repeats the awaited condition so that a timeout prints the actual text and not just a false
    // value.
    EXPECT_EQ(f.text(), expected);
}

} // namespace

} // namespace zelk::test

#include "RichEditorTest.moc"
