// The two tools' output lines turned into events: each row feeds its lines to one parser, in
// order, and lists every event that must come out.
#include "TestSupport.h"

#include "RunnerSupport.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

using Event = AssistantEvent;

// Leaving out the detail gives a step without one, which is not equal to a step whose detail is an
// empty string; the rows use both.
Event tool(const char *name, std::optional<const char *> detail = std::nullopt)
{
    return Event::toolStep({str(name), detail ? std::optional<QString>(str(*detail)) : std::nullopt});
}

// The message for an error that carries no usable text of its own. It names no tool, as both
// formats share it.
const QString fallback = str("The assistant stopped with an error.");

// The lines of a row share one parser, so they can test what it remembers from line to line, such
// as the tool calls already reported and whether text came before.
struct ParserRow
{
    std::string name;
    AssistantProvider provider;
    // Without line feeds, in the form in which LineBuffer hands them on.
    std::vector<const char *> lines;
    // The events of all lines joined together; an empty list means that the parser passes over
    // every line.
    QList<Event> events;
};

// Shows a row by its name in gtest's messages instead of by its bytes.
void PrintTo(const ParserRow &row, std::ostream *out) { *out << row.name; }

const AssistantProvider claude = AssistantProvider::claude;
const AssistantProvider codex = AssistantProvider::codex;

// The rows pin down what is ignored as well as what is reported. A line of an unknown type, a
// value of the wrong kind or text that is no JSON gives no event and does not stop the parser.
// Error lines are the exception: once a line is known to report a failure, missing or wrongly
// typed text leads to the fallback message, so the failure is not lost.
std::vector<ParserRow> rows()
{
    // Claude's text is taken from the deltas, so the text blocks of a whole assistant message are
    // skipped and only its tool steps count. One element that is no object voids the content list,
    // and one that is no string voids the error list. The paragraph break is an event of its own
    // for Claude but part of the next text for Codex. A Codex call is announced at its start and
    // again at its end; the ID lets the second be dropped, and without an ID both are reported.
    return {
        {"claude_init_gives_the_session", claude,
         {R"({"type":"system","subtype":"init","session_id":"s-1","tools":[]})"}, {Event::session(str("s-1"))}},
        {"claude_other_system_subtype_gives_nothing", claude,
         {R"({"type":"system","subtype":"status","session_id":"s-1"})"}, {}},
        {"claude_session_id_of_another_kind_gives_nothing", claude,
         {R"({"type":"system","subtype":"init","session_id":7})"}, {}},
        {"claude_two_text_blocks_are_one_paragraph_apart", claude,
         {R"({"type":"stream_event","event":{"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}}})",
          R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"First"}}})",
          R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":" part."}}})",
          R"({"type":"stream_event","event":{"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"t","name":"x","input":{}}}})",
          R"({"type":"stream_event","event":{"type":"content_block_start","index":2,"content_block":{"type":"text","text":""}}})",
          R"({"type":"stream_event","event":{"type":"content_block_delta","index":2,"delta":{"type":"text_delta","text":"Second."}}})"},
         {Event::text(str("First")), Event::text(str(" part.")), Event::text(str("\n\n")), Event::text(str("Second."))}},
        {"claude_other_deltas_give_nothing", claude,
         {R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"{\"q"}}})",
          R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":5}}})",
          R"({"type":"stream_event","event":"content_block_delta"})"},
         {}},
        {"claude_assistant_message_gives_its_tool_steps_only", claude,
         {R"({"type":"assistant","message":{"content":[{"type":"text","text":"Looking."},)"
          R"({"type":"tool_use","id":"a","name":"mcp__zelk__search_notes","input":{"query":"launch","limit":5}},)"
          R"({"type":"tool_use","id":"b","name":"mcp__zelk__read_note","input":{"note":"Launch plan","title":"x"}},)"
          R"({"type":"tool_use","id":"c","input":{}}]}})"},
         {tool("search_notes", "launch"), tool("read_note", "Launch plan")}},
        {"claude_content_with_a_non_object_gives_nothing", claude,
         {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"x","input":{}},"text"]}})"}, {}},
        {"claude_result_without_error_gives_nothing", claude,
         {R"({"type":"result","subtype":"success","is_error":false,"result":"All done"})"}, {}},
        {"claude_result_error_gives_its_result_text", claude,
         {R"({"type":"result","is_error":true,"result":"Not logged in","errors":["other"]})"},
         {Event::failure(str("Not logged in"))}},
        {"claude_result_error_falls_back_to_the_first_error", claude,
         {R"({"type":"result","is_error":true,"errors":["Session not found","x"]})"},
         {Event::failure(str("Session not found"))}},
        {"claude_result_error_without_text_gives_the_default", claude,
         {R"({"type":"result","is_error":true})", R"({"type":"result","is_error":true,"errors":[]})",
          R"({"type":"result","is_error":true,"errors":["a",1]})"},
         {Event::failure(fallback), Event::failure(fallback), Event::failure(fallback)}},
        {"claude_is_error_must_be_a_boolean", claude, {R"({"type":"result","is_error":"true","result":"x"})"}, {}},
        {"lines_that_are_no_object_give_nothing", claude,
         {"not json", "[1,2]", "\"text\"", "42", "", R"({"type":"system","subtype":"init","session_id":"s")"}, {}},
        {"a_carriage_return_before_the_line_end_is_blank", claude,
         {"{\"type\":\"system\",\"subtype\":\"init\",\"session_id\":\"s\"}\r"}, {Event::session(str("s"))}},
        {"codex_thread_started_gives_the_session", codex,
         {R"({"type":"thread.started","thread_id":"0199-thread"})", R"({"type":"turn.started"})"},
         {Event::session(str("0199-thread"))}},
        {"codex_tool_call_with_id_is_reported_once", codex,
         {R"({"type":"item.started","item":{"id":"item_0","type":"mcp_tool_call","server":"zelk","tool":"search_notes","arguments":{"query":"launch"},"status":"in_progress"}})",
          R"({"type":"item.completed","item":{"id":"item_0","type":"mcp_tool_call","server":"zelk","tool":"search_notes","arguments":{"query":"launch"},"status":"completed"}})"},
         {tool("search_notes", "launch")}},
        {"codex_tool_call_without_id_is_reported_twice", codex,
         {R"({"type":"item.started","item":{"type":"mcp_tool_call","tool":"list_tags"}})",
          R"({"type":"item.completed","item":{"type":"mcp_tool_call","tool":"list_tags"}})"},
         {tool("list_tags"), tool("list_tags")}},
        {"codex_arguments_as_json_text", codex,
         {R"({"type":"item.started","item":{"id":"1","type":"mcp_tool_call","tool":"read_note","arguments":"{\"title\":\"T\",\"note\":\"Plan\"}"}})",
          R"({"type":"item.started","item":{"id":"2","type":"mcp_tool_call","tool":"read_note","arguments":"note: Plan"}})",
          R"({"type":"item.started","item":{"id":"3","type":"mcp_tool_call","tool":"create_note","arguments":{"name":"","query":3}}})"},
         {tool("read_note", "Plan"), tool("read_note"), tool("create_note", "")}},
        {"codex_agent_messages_are_a_paragraph_apart", codex,
         {R"({"type":"item.started","item":{"id":"m0","type":"agent_message","text":"early"}})",
          R"({"type":"item.completed","item":{"id":"m1","type":"agent_message","text":"One."}})",
          R"({"type":"item.completed","item":{"id":"m2","type":"reasoning","text":"thinking"}})",
          R"({"type":"item.completed","item":{"id":"m3","type":"agent_message","text":"Two."}})"},
         {Event::text(str("One.")), Event::text(str("\n\nTwo."))}},
        {"codex_turn_failed_gives_its_message", codex,
         {R"({"type":"turn.failed","error":{"message":"stream disconnected"}})"},
         {Event::failure(str("stream disconnected"))}},
        {"codex_turn_failed_with_a_text_error_gives_the_default", codex,
         {R"({"type":"turn.failed","error":"boom"})", R"({"type":"turn.failed"})"},
         {Event::failure(fallback), Event::failure(fallback)}},
        {"codex_error_gives_its_own_message", codex,
         {R"({"type":"error","message":"Reconnecting... 1/5"})", R"({"type":"error","message":{"x":1}})"},
         {Event::failure(str("Reconnecting... 1/5")), Event::failure(fallback)}},
        {"codex_reads_no_claude_lines", codex,
         {R"({"type":"system","subtype":"init","session_id":"s"})"}, {}},
    };
}

// Holds nothing; TEST_P needs a class that carries the row type.
class StreamParser : public testing::TestWithParam<ParserRow> {};

} // namespace

TEST_P(StreamParser, LinesGiveTheseEvents)
{
    // A fresh parser for each row, so the memory of one row cannot reach the next.
    AssistantStreamParser parser(GetParam().provider);
    QList<Event> events;
    // One line may give several events or none. They are joined in order, so a row does not show
    // which line an event came from.
    for (const char *line : GetParam().lines)
        events += parser.parse(QByteArray(line));
    EXPECT_EQ(events, GetParam().events);
}

// Uses the row's name as the end of the test's name, so names must differ from one another; a
// failing row can then be run alone.
INSTANTIATE_TEST_SUITE_P(Lines, StreamParser, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<ParserRow> &info) { return info.param.name; });

// The detail is the first argument that holds a string, tried in a fixed order and not in the
// order of the JSON text. Together with the rows above, which put note before title, these cases
// give the order query, note, title, name.
TEST(StreamParserTool, NameLosesEveryPrefixAndDetailFollowsKeyOrder)
{
    const auto detail = [](const char *arguments) {
        // Goes through the JSON reader so that each case can be written as the tool would send it.
        return AssistantStreamParser::toolUse(str("t"), QJsonDocument::fromJson(arguments).object()).detail;
    };
    // The query is written last here and still wins.
    EXPECT_EQ(detail(R"({"name":"n","title":"t","note":"o","query":"q"})"), str("q"));
    EXPECT_EQ(detail(R"({"name":"n","title":"t"})"), str("t"));
    // A query that is a number is passed over, and the search goes on with the next key.
    EXPECT_EQ(detail(R"({"query":1,"name":"n"})"), str("n"));
    // An argument under another key is not shown; the step then has no detail at all, not an empty
    // one.
    EXPECT_EQ(detail(R"({"other":"x"})"), std::nullopt);
    // A call without arguments arrives as an undefined value and must not be treated as an error.
    EXPECT_EQ(AssistantStreamParser::toolUse(str("q"), QJsonValue(QJsonValue::Undefined)).detail, std::nullopt);
    // The prefix is removed until none is left, so a doubled "mcp__zelk__" leaves just "x".
    EXPECT_EQ(AssistantStreamParser::toolUse(str("mcp__zelk__mcp__zelk__x"), {}).name, str("x"));
    // A tool from elsewhere keeps its full name.
    EXPECT_EQ(AssistantStreamParser::toolUse(str("WebSearch"), {}).name, str("WebSearch"));
}

// The JSON form of a stored tool step. Writing leaves out a missing detail instead of writing
// null, and reading takes that absence back as no detail, so a step survives the round trip.
TEST(ChatToolUse, Coding)
{
    EXPECT_EQ(ChatToolUse({str("list_tags"), std::nullopt}).toJson(), QJsonObject({{str("name"), str("list_tags")}}));
    EXPECT_EQ(ChatToolUse({str("read_note"), str("Plan")}).toJson(),
              QJsonObject({{str("name"), str("read_note")}, {str("detail"), str("Plan")}}));
    EXPECT_EQ(ChatToolUse::fromJson(QJsonObject({{str("name"), str("x")}})), ChatToolUse({str("x"), std::nullopt}));
    // The name is required: without one, or with one that is no string, there is no step at all,
    // even if a detail is present.
    EXPECT_EQ(ChatToolUse::fromJson(QJsonObject({{str("detail"), str("x")}})), std::nullopt);
    EXPECT_EQ(ChatToolUse::fromJson(QJsonObject({{str("name"), 3}})), std::nullopt);
}
