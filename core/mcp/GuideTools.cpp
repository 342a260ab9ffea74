// The guide tools: list_guides and read_guide over the built-in guide library, in the language
// the call names, else the system's first preferred one. Neither reads a note nor logs.
#include "mcp/ToolGroups_p.h"

#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "services/Guide.h"
#include "services/GuideLessons.h"
#include "vault/VaultSnapshot.h"

#include <QJsonArray>
#include <QLocale>

namespace zelk {

namespace {

// Turns the one exercise a practice holds into JSON by visiting its variant. Each overload writes
// a "kind" that tells the reader how to take "items", whose shape differs from kind to kind. An
// alternative added to the variant needs an overload here, or std::visit won't compile.
QJsonObject practiceRecord(const Guide::Practice &practice)
{
    struct Record
    {
        QJsonObject operator()(const Guide::Practice::Sorting &sorting) const
        {
            // Each item carries its answer and the reason for it, so a client can check a reply
            // without a further call. With no items the array is written empty, not left out.
            QJsonArray items;
            for (const Guide::SortItem &item : sorting.items)
                items.append(QJsonObject{{QStringLiteral("text"), item.text},
                                         {QStringLiteral("answer"), item.answer.rawValue()},
                                         {QStringLiteral("why"), item.why}});
            return {{QStringLiteral("kind"), QStringLiteral("sorting")}, {QStringLiteral("items"), items}};
        }
        QJsonObject operator()(const Guide::Practice::Catching &catching) const
        {
            // Here "items" is a list of plain strings; the other kinds list objects.
            return {{QStringLiteral("kind"), QStringLiteral("catching")},
                    {QStringLiteral("items"), QJsonArray::fromStringList(catching.thoughts)}};
        }
        QJsonObject operator()(const Guide::Practice::Checklist &checklist) const
        {
            QJsonArray items;
            for (const Guide::ReviewItem &item : checklist.items)
                items.append(QJsonObject{{QStringLiteral("title"), item.title}, {QStringLiteral("minutes"), item.minutes}});
            return {{QStringLiteral("kind"), QStringLiteral("checklist")}, {QStringLiteral("items"), items}};
        }
        QJsonObject operator()(const Guide::Practice::Layers &layers) const
        {
            // The sentences keep their order, each with its "key" mark, and the summary stands
            // beside them rather than among them.
            QJsonArray items;
            for (const Guide::Sentence &sentence : layers.sentences)
                items.append(QJsonObject{{QStringLiteral("text"), sentence.text}, {QStringLiteral("key"), sentence.isKey}});
            return {{QStringLiteral("kind"), QStringLiteral("layers")},
                    {QStringLiteral("summary"), layers.summary},
                    {QStringLiteral("items"), items}};
        }
    };
    return std::visit(Record{}, practice.exercise);
}

QString listGuides(const ToolCall &call)
{
    const Guide::Language language = ToolArguments::guideLanguage(call.arguments);
    QJsonArray guides;
    // The list depends on the vault's organisation method as well as on the language, which is why
    // a tool that reads no note still needs the snapshot.
    for (const Guide::Guide &guide : Guide::all(language, call.snapshot.organization.method))
        guides.append(QJsonObject{{QStringLiteral("id"), guide.id},
                                  {QStringLiteral("title"), guide.title},
                                  {QStringLiteral("summary"), guide.summary},
                                  {QStringLiteral("minutes"), guide.minutes()}});
    return ToolArguments::json(QJsonObject{{QStringLiteral("guides"), guides}});
}

QString readGuide(const ToolCall &call)
{
    const Guide::Language language = ToolArguments::guideLanguage(call.arguments);
    const std::optional<QString> id = ToolArguments::optionalText(call.arguments, QStringLiteral("guide"));
    // A missing id and an unknown one both end as an empty optional and get the same refusal. The
    // lookup takes no organisation method, unlike the list above.
    const std::optional<Guide::Guide> guide = id ? Guide::named(*id, language) : std::nullopt;
    if (!guide)
        throw ToolError(QStringLiteral("That guide doesn't exist. Use list_guides to see the options."));
    QJsonObject answer{{QStringLiteral("id"), guide->id},
                       {QStringLiteral("title"), guide->title},
                       {QStringLiteral("minutes"), guide->minutes()},
                       {QStringLiteral("text"), guide->markdown}};
    // A guide without an exercise gets no "practice" member at all, rather than a null one, so
    // clients must test for its presence. The language is passed again so that the exercise
    // matches the text.
    if (const std::optional<Guide::Practice> practice = guide->practice(language))
        answer.insert(QStringLiteral("practice"), practiceRecord(*practice));
    return ToolArguments::json(answer);
}

} // namespace

void ToolGroups::guides(ToolRegistry &registry)
{
    // Handlers are all that is set here: neither tool changes the vault, so there are no proposal
    // steps to fill in as there are for the folder tools.
    registry.entry(u"list_guides").handler = listGuides;
    registry.entry(u"read_guide").handler = readGuide;
}

} // namespace zelk
