/*
 * Holds the data of the closing exercises and picks the one that belongs to a guide.
 * `Guide::practice` compares the guide's id with five known ids and fills the matching alternative
 * of the variant. Four of the exercises come from tables keyed by language; the fifth, the review
 * checklist, is derived from the headings of the guide's own Markdown and a fixed list of minutes.
 * The tables are function-local statics, built on first use and only read afterwards.
 */
#include "services/GuideLessons.h"

#include "services/Guide.h"

#include <QHash>
#include <array>

namespace zelk::Guide {

namespace {

// The built-in exercise tables, one entry per language; rows in the order of the exercise.

const QHash<Language, QList<SortItem>> &zelkItems()
{
    // Five examples per language, one for each of the method's places. What the guide's text calls
    // Knowledge is `Bucket::resources` here, so the launch decision has that answer although its
    // explanation speaks of knowledge. The three languages carry the same examples in the same
    // order with the same answers; a change to one row belongs in all three.
    static const QHash<Language, QList<SortItem>> table{
        {Language::english,
         {{QStringLiteral("The PDF of a market study"), Bucket::sources,
           QStringLiteral("It's original material, kept as it is.")},
          {QStringLiteral("We decided to launch on Tuesdays"), Bucket::resources,
           QStringLiteral("It's a decision you approved, so it's knowledge.")},
          {QStringLiteral("Launch the new site by Friday"), Bucket::projects,
           QStringLiteral("It's work happening now.")},
          {QStringLiteral("Last year's report, already delivered"), Bucket::archive,
           QStringLiteral("It's finished, so it goes out of the way.")},
          {QStringLiteral("A link someone just sent you"), Bucket::inbox,
           QStringLiteral("It just arrived. Sorting can wait.")}}},
        {Language::portuguese,
         {{QStringLiteral("O PDF de um estudo de mercado"), Bucket::sources,
           QStringLiteral("É material original, guardado como veio.")},
          {QStringLiteral("Decidimos lançar às terças"), Bucket::resources,
           QStringLiteral("É uma decisão aprovada, então é conhecimento.")},
          {QStringLiteral("Lançar o site novo até sexta"), Bucket::projects,
           QStringLiteral("É trabalho acontecendo agora.")},
          {QStringLiteral("O relatório do ano passado, já entregue"), Bucket::archive,
           QStringLiteral("Já terminou, então sai do caminho.")},
          {QStringLiteral("Um link que alguém acabou de mandar"), Bucket::inbox,
           QStringLiteral("Acabou de chegar. Organizar pode esperar.")}}},
        {Language::spanish,
         {{QStringLiteral("El PDF de un estudio de mercado"), Bucket::sources,
           QStringLiteral("Es material original, guardado tal como llegó.")},
          {QStringLiteral("Decidimos lanzar los martes"), Bucket::resources,
           QStringLiteral("Es una decisión aprobada, así que es conocimiento.")},
          {QStringLiteral("Lanzar el sitio nuevo antes del viernes"), Bucket::projects,
           QStringLiteral("Es trabajo que ocurre ahora.")},
          {QStringLiteral("El informe del año pasado, ya entregado"), Bucket::archive,
           QStringLiteral("Ya terminó, así que sale del camino.")},
          {QStringLiteral("Un enlace que alguien acaba de enviar"), Bucket::inbox,
           QStringLiteral("Acaba de llegar. Organizar puede esperar.")}}},
    };
    // The table outlives every caller, so handing out a reference is fine; `practice` takes its
    // own list from it with `value()`.
    return table;
}

// Kept apart from `zelkItems` because the same example needs another explanation here: the site
// launch is a project in both, but here the reason is that it has a result and an end, not that it
// is happening now. The answers use only the four PARA folders, with projects appearing twice,
// once for the launch and once for the team trip.
const QHash<Language, QList<SortItem>> &sortItems()
{
    // The order of the languages has no meaning in a hash, but the rows inside a language are a
    // list and keep the order written here.
    static const QHash<Language, QList<SortItem>> table{
        {Language::english,
         {{QStringLiteral("Launch the new site by Friday"), Bucket::projects,
           QStringLiteral("It has a result and an end.")},
          {QStringLiteral("Keeping your finances in order"), Bucket::areas,
           QStringLiteral("It never ends. You just look after it.")},
          {QStringLiteral("An article about sourdough bread"), Bucket::resources,
           QStringLiteral("Interesting, and maybe useful someday.")},
          {QStringLiteral("Last year's report, already delivered"), Bucket::archive,
           QStringLiteral("It's done, so it goes out of the way.")},
          {QStringLiteral("Plan the team trip in March"), Bucket::projects,
           QStringLiteral("When the trip happens, it's over.")}}},
        {Language::portuguese,
         {{QStringLiteral("Lançar o site novo até sexta"), Bucket::projects,
           QStringLiteral("Tem um resultado e um fim.")},
          {QStringLiteral("Manter as finanças em ordem"), Bucket::areas,
           QStringLiteral("Nunca acaba. Você só cuida.")},
          {QStringLiteral("Um artigo sobre pão de fermentação natural"), Bucket::resources,
           QStringLiteral("É interessante e pode ser útil um dia.")},
          {QStringLiteral("O relatório do ano passado, já entregue"), Bucket::archive,
           QStringLiteral("Já terminou, então sai do caminho.")},
          {QStringLiteral("Planejar a viagem da equipe em março"), Bucket::projects,
           QStringLiteral("Quando a viagem acontece, acabou.")}}},
        {Language::spanish,
         {{QStringLiteral("Lanzar el sitio nuevo antes del viernes"), Bucket::projects,
           QStringLiteral("Tiene un resultado y un final.")},
          {QStringLiteral("Mantener las finanzas en orden"), Bucket::areas,
           QStringLiteral("Nunca termina. Solo lo cuidas.")},
          {QStringLiteral("Un artículo sobre pan de masa madre"), Bucket::resources,
           QStringLiteral("Es interesante y puede servir algún día.")},
          {QStringLiteral("El informe del año pasado, ya entregado"), Bucket::archive,
           QStringLiteral("Ya terminó, así que sale del camino.")},
          {QStringLiteral("Planear el viaje del equipo en marzo"), Bucket::projects,
           QStringLiteral("Cuando ocurre el viaje, se acabó.")}}},
    };
    return table;
}

// Plain texts without an answer, since this exercise is about writing thoughts down and not about
// sorting them. They mix ideas, a quote, a task and a book, like the candidates the capture guide
// names.
const QHash<Language, QStringList> &thoughts()
{
    static const QHash<Language, QStringList> table{
        {Language::english,
         {QStringLiteral("A name for the new product"), QStringLiteral("That line from the podcast"),
          QStringLiteral("Gift idea for Mom"), QStringLiteral("Fix the pricing page"),
          QStringLiteral("Book to read")}},
        {Language::portuguese,
         {QStringLiteral("Um nome para o produto novo"), QStringLiteral("Aquela frase do podcast"),
          QStringLiteral("Ideia de presente para a mãe"), QStringLiteral("Arrumar a página de preços"),
          QStringLiteral("Livro para ler")}},
        {Language::spanish,
         {QStringLiteral("Un nombre para el producto nuevo"), QStringLiteral("Aquella frase del podcast"),
          QStringLiteral("Idea de regalo para mamá"), QStringLiteral("Arreglar la página de precios"),
          QStringLiteral("Libro para leer")}},
    };
    return table;
}

// Each language has four sentences, of which the second and the fourth are key, and a summary that
// joins just those two: Tuesday launches did better and the newsletter brought the visitors, hence
// launching on Tuesday and announcing it in the newsletter. Changing which sentences are key means
// rewriting the summary as well.
const QHash<Language, Practice::Layers> &layers()
{
    // The inner braces hold the list of sentences with their key flags; the string after them is
    // the summary.
    static const QHash<Language, Practice::Layers> table{
        {Language::english,
         {{{QStringLiteral("We tried three launch dates last year."), false},
           {QStringLiteral("Launches on Tuesday got twice the signups."), true},
           {QStringLiteral("The team met on Mondays to plan them."), false},
           {QStringLiteral("Most visitors came from the newsletter."), true}},
          QStringLiteral("Launch on Tuesday and announce it in the newsletter.")}},
        {Language::portuguese,
         {{{QStringLiteral("Testamos três datas de lançamento no ano passado."), false},
           {QStringLiteral("Lançamentos na terça tiveram o dobro de cadastros."), true},
           {QStringLiteral("A equipe se reunia às segundas para planejar."), false},
           {QStringLiteral("A maioria das visitas veio da newsletter."), true}},
          QStringLiteral("Lançar na terça e anunciar na newsletter.")}},
        {Language::spanish,
         {{{QStringLiteral("Probamos tres fechas de lanzamiento el año pasado."), false},
           {QStringLiteral("Los lanzamientos en martes tuvieron el doble de registros."), true},
           {QStringLiteral("El equipo se reunía los lunes para planificar."), false},
           {QStringLiteral("La mayoría de las visitas vino del boletín."), true}},
          QStringLiteral("Lanzar en martes y anunciarlo en el boletín.")}},
    };
    return table;
}

// The time budgets of the review's parts, in minutes, in the order of its sections.
constexpr std::array reviewBudgets{5, 8, 4, 3};

// Pairs budgets with sections by position, not by title, which is why it works in every language
// without a table of its own. For the English weekly review it gives Empty the Inbox 5, Check your
// projects 8, Look at what you look after 4 and Choose what matters next 3, together the twenty
// minutes the guide promises. Reordering the sections in the library moves the budgets to other
// titles.
Practice::Checklist checklist(const QList<Step> &steps)
{
    // The first step is the introduction; a section without a heading gives up its budget.
    Practice::Checklist out;
    // Stops at whichever runs out first: with three steps only the budgets 5 and 8 are used, and a
    // fifth section would get no item. Step 0 is skipped unseen, so a body that opened with a
    // heading would lose its first section here. The casts keep the comparison signed, and with an
    // empty list the loop does not run.
    for (qsizetype i = 0; i < qsizetype(reviewBudgets.size()) && i + 1 < steps.size(); ++i)
        if (const Step &step = steps[i + 1]; step.heading)
            out.items << ReviewItem{*step.heading, reviewBudgets[size_t(i)]};
    return out;
}

} // namespace

// The ids are matched exactly, and an id not listed here leaves the result empty, which means a
// guide without an exercise. A new guide therefore needs a branch here before it gets one, and a
// renamed id must change here as well as in the library.
std::optional<Practice> Guide::practice(Language language) const
{
    // Each exercise is built in place: g++ 12 under the sanitizers takes a moved-from
    // temporary variant for uninitialised.
    std::optional<Practice> out;
    if (id == u"para") {
        // A language missing from the table gives an exercise with an empty list, because
        // `value()` falls back to a default-constructed one; the caller still gets a `Practice`.
        out.emplace().exercise.emplace<Practice::Sorting>(sortItems().value(language));
    } else if (id == u"zelk-method") {
        out.emplace().exercise.emplace<Practice::Sorting>(zelkItems().value(language));
    } else if (id == u"capture") {
        out.emplace().exercise.emplace<Practice::Catching>(thoughts().value(language));
    } else if (id == u"weekly-review") {
        // The titles come from this guide's own Markdown, so they are in the language the guide
        // was loaded in, whatever `language` says.
        out.emplace().exercise.emplace<Practice::Checklist>(checklist(steps()));
    } else if (id == u"layered-summary") {
        // Looked up instead of taken with `value()`, so a language missing from the table gives no
        // exercise at all, not one without sentences and summary.
        if (const auto entry = layers().constFind(language); entry != layers().cend())
            out.emplace().exercise.emplace<Practice::Layers>(*entry);
    }
    return out;
}

} // namespace zelk::Guide
