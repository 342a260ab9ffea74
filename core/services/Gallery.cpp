/*
 * Supplies the built-in skills, note templates and colour themes, with their texts in English,
 * Portuguese and Spanish. The whole catalogue is one constant table of UTF-16 literals; a call
 * picks one language per entry and copies its texts into new VaultItem values, in table order. The
 * kind and id are shared by the three languages, so switching language changes what an item says
 * but not which item it is. Nothing is read from disk, cached or changed, so a new item needs just
 * a new table entry.
 */
#include "services/Gallery.h"

#include <iterator>

namespace zelk {

namespace {

using Kind = VaultItem::Kind;

// One language's wording of an entry. The members are filled by position with string literals,
// which live as long as the program, so the raw pointers need no owner. Neighbouring literals join
// into one string: long texts rely on this and need the space at the end of each piece. A comma
// forgotten between two members joins them as well, shifts the rest up and leaves the last pointer
// null, and it still compiles.
struct Texts
{
    // For display, not for identification: two languages can share a title, as with "Nota semanal"
    // for the weekly note in Portuguese and Spanish, or "Briefing" for the brief.
    const char16_t *title;
    // A single sentence telling the user what the item is for. The themes all use the same
    // sentence, so there the title carries the difference.
    const char16_t *summary;
    // What the text means depends on the entry's kind. A skill holds instructions to an assistant,
    // written in the user's voice; the tool names in them, such as list_emails or add_task, are
    // identifiers and stay the same in all languages. A template holds Markdown, where "{{date}}"
    // and "{{title}}" are likewise left untranslated and pass through here unfilled. A theme holds
    // four lines of the form "accent: 5457B8", six hex digits without "#", for accent, accentText,
    // accentSoft and surface; its three language blocks must repeat the same values, or the
    // colours would change with the language.
    const char16_t *body;
};

// One catalogue item with all its translations side by side, so a missing or outdated one shows in
// the same place. Entries are filled by position: kind, id, English, Portuguese, Spanish. The
// three blocks have the same type, so the compiler won't notice if two are swapped, and a block
// left out compiles to null pointers.
struct Entry
{
    // Tells how the body is to be read. The table groups its entries by kind, skills first, then
    // templates, then themes; items() keeps that grouping merely by keeping the order, so an entry
    // put in the wrong group shows up there. The underscore in template_ is needed because
    // "template" is a C++ keyword.
    Kind kind;
    // Stands outside the language blocks on purpose: the item keeps its id when the language
    // changes. The ids in the table are lower-case words joined by hyphens and are all different,
    // also across kinds ("weekly" is the note, "weekly-status" the report). Giving an entry
    // another id makes it a different item for code that compares ids, whereas titles can be
    // reworded freely.
    const char16_t *id;
    // Also the text used when a language value matches no case in in(), so this block has to be
    // filled in for all entries.
    Texts english;
    // Comes before the Spanish block in each entry. Accented letters are written directly in the
    // literals, so the source must be compiled in the encoding it is saved in.
    Texts portuguese;
    // Last in the entry, and so the one that would be left with null pointers if a block were
    // forgotten. A further language needs a member here, a case in in() and a block in each entry
    // of the table.
    Texts spanish;

    // Picks the block for a language without copying: the reference points into the entry itself
    // and is valid as long as the entry is, which for the catalogue means the whole run. For the
    // entry "daily", Portuguese gives the block titled "Nota diária" and English the one titled
    // "Daily note".
    const Texts &in(Guide::Language language) const
    {
        // Has no default case, so compilers that check switches over enums can warn when a
        // language is added to Guide::Language but not here.
        switch (language) {
        case Guide::Language::english: return english;
        case Guide::Language::portuguese: return portuguese;
        case Guide::Language::spanish: return spanish;
        }
        // Reached just for a value outside the listed languages, for example one cast from a
        // number. Without it the function would run off its end, which is undefined behaviour for
        // one that returns a reference; English serves as the fallback.
        return english;
    }
};

// The catalogue, in the order the marketplace shows it.
const Entry catalogue[] = {
    {Kind::skill, u"bring-emails",
     {u"Bring in emails",
      u"The emails that need something from you, as notes in Inbox.",
      u"Use list_emails to look at my inbox from the last 3 days. If no mail account is connected, "
      u"use my own email connector instead, and stop if I have none. Pick the emails that ask "
      u"something of me or that I'll need again; leave out newsletters, receipts and automatic "
      u"messages. Show me the list first. For each email I approve, use add_email to add it to "
      u"Inbox as a note with its id, subject, sender, date, a link and one or two sentences. Never "
      u"copy, change, answer or delete any mail."},
     {u"Trazer e-mails",
      u"Os e-mails que precisam de algo seu, como notas no Inbox.",
      u"Use list_emails para ver minha caixa de entrada dos últimos 3 dias. Se nenhuma conta de "
      u"e-mail estiver conectada, use meu próprio conector de e-mail e pare se eu não tiver nenhum. "
      u"Escolha os e-mails que me pedem algo ou de que vou precisar de novo; deixe de fora "
      u"newsletters, recibos e mensagens automáticas. Mostre a lista primeiro. Para cada e-mail que "
      u"eu aprovar, use add_email para pô-lo no Inbox como nota com id, assunto, remetente, data, "
      u"um link e uma ou duas frases. Nunca copie, altere, responda ou apague e-mails."},
     {u"Traer correos",
      u"Los correos que necesitan algo de ti, como notas en el Inbox.",
      u"Usa list_emails para ver mi bandeja de entrada de los últimos 3 días. Si no hay ninguna "
      u"cuenta de correo conectada, usa mi propio conector de correo y detente si no tengo ninguno. "
      u"Elige los correos que me piden algo o que volveré a necesitar; deja fuera boletines, "
      u"recibos y mensajes automáticos. Muéstrame la lista primero. Por cada correo que apruebe, "
      u"usa add_email para ponerlo en el Inbox como nota con su id, asunto, remitente, fecha, un "
      u"enlace y una o dos frases. Nunca copies, cambies, respondas ni borres correos."}},
    {Kind::skill, u"week-summary",
     {u"Week in review",
      u"What moved this week, from your notes and tasks.",
      u"Use get_overview and search my notes changed in the last 7 days. Summarise what moved this "
      u"week, what is stuck and what needs a decision from me, citing each note you rely on. Don't "
      u"change anything."},
     {u"Resumo da semana",
      u"O que andou nesta semana, a partir das suas notas e tarefas.",
      u"Use get_overview e busque as notas alteradas nos últimos 7 dias. Resuma o que andou nesta "
      u"semana, o que está travado e o que precisa de uma decisão minha, citando cada nota em que "
      u"se apoiar. Não altere nada."},
     {u"Resumen de la semana",
      u"Lo que avanzó esta semana, según tus notas y tareas.",
      u"Usa get_overview y busca las notas cambiadas en los últimos 7 días. Resume lo que avanzó "
      u"esta semana, lo que está trabado y lo que necesita una decisión mía, citando cada nota en "
      u"la que te apoyes. No cambies nada."}},
    {Kind::skill, u"prepare-meeting",
     {u"Prepare a meeting",
      u"Everything your notes know about a person or topic, before you talk.",
      u"Ask me who or what the meeting is about. Search my notes and past meetings for everything "
      u"on it, then give me the context, the open questions and three points to raise, citing each "
      u"note you used. Don't change anything."},
     {u"Preparar reunião",
      u"Tudo o que suas notas sabem sobre uma pessoa ou assunto, antes de conversar.",
      u"Pergunte sobre quem ou o que é a reunião. Procure nas minhas notas e nas reuniões "
      u"anteriores tudo sobre isso e me dê o contexto, as perguntas em aberto e três pontos para "
      u"levantar, citando cada nota usada. Não altere nada."},
     {u"Preparar reunión",
      u"Todo lo que tus notas saben de una persona o un tema, antes de hablar.",
      u"Pregúntame de quién o de qué trata la reunión. Busca en mis notas y en las reuniones "
      u"anteriores todo sobre ello y dame el contexto, las preguntas abiertas y tres puntos para "
      u"plantear, citando cada nota que uses. No cambies nada."}},
    {Kind::skill, u"find-decisions",
     {u"Find decisions",
      u"Pull the decisions out of a project, so they aren't lost in the notes.",
      u"Ask me which project. Use get_project_context to read its context, then read its notes. "
      u"List each decision with its date, its reason and the note it came from. Then propose this "
      u"summary of decisions with update_project_context."},
     {u"Encontrar decisões",
      u"Tire as decisões de um projeto, para que não se percam nas notas.",
      u"Pergunte qual projeto. Use get_project_context para ler o contexto dele e depois leia suas "
      u"notas. Liste cada decisão com a data, o motivo e a nota de origem. Depois proponha esse "
      u"resumo das decisões com update_project_context."},
     {u"Encontrar decisiones",
      u"Saca las decisiones de un proyecto, para que no se pierdan entre las notas.",
      u"Pregúntame qué proyecto. Usa get_project_context para leer su contexto y luego lee sus "
      u"notas. Enumera cada decisión con su fecha, su motivo y la nota de donde sale. Después "
      u"propón ese resumen de decisiones con update_project_context."}},
    {Kind::skill, u"note-to-plan",
     {u"Turn a note into a plan",
      u"Next steps from a note, as tasks you approve.",
      u"Ask me which note. Turn it into a short, ordered list of concrete next steps. Propose each "
      u"step as a task in the note's project with add_task. Skip anything too vague to act on and "
      u"tell me what you skipped."},
     {u"Transformar nota em plano",
      u"Próximos passos de uma nota, como tarefas que você aprova.",
      u"Pergunte qual nota. Transforme-a numa lista curta e ordenada de próximos passos concretos. "
      u"Proponha cada passo como tarefa no projeto da nota com add_task. Pule o que for vago demais "
      u"para agir e me diga o que pulou."},
     {u"Convertir nota en plan",
      u"Próximos pasos de una nota, como tareas que tú apruebas.",
      u"Pregúntame qué nota. Conviértela en una lista corta y ordenada de próximos pasos concretos. "
      u"Propón cada paso como tarea en el proyecto de la nota con add_task. Omite lo que sea "
      u"demasiado vago para actuar y dime qué omitiste."}},
    {Kind::skill, u"explain-simply",
     {u"Explain my notes on a topic",
      u"A plain explanation, built only from what you've saved.",
      u"Ask me which topic. Explain it in simple language using only what my notes say, and point "
      u"out what is missing or contradictory. Cite each note you draw on. Don't change anything."},
     {u"Explicar um assunto das notas",
      u"Uma explicação simples, feita só com o que você guardou.",
      u"Pergunte qual assunto. Explique-o em linguagem simples usando só o que minhas notas dizem e "
      u"aponte o que está faltando ou é contraditório. Cite cada nota que usar. Não altere nada."},
     {u"Explicar un tema de las notas",
      u"Una explicación sencilla, hecha solo con lo que guardaste.",
      u"Pregúntame qué tema. Explícalo con palabras sencillas usando solo lo que dicen mis notas y "
      u"señala lo que falta o se contradice. Cita cada nota que uses. No cambies nada."}},
    {Kind::skill, u"inbox-triage",
     {u"Sort my Inbox",
      u"Proposes where each waiting note should go.",
      u"Use list_notes to find the notes waiting in my Inbox and list_folders to see where they "
      u"could go. Read each note and propose moving it to the best folder with move_note. Skip the "
      u"notes you're unsure about and tell me why."},
     {u"Organizar meu Inbox",
      u"Propõe para onde vai cada nota que está esperando.",
      u"Use list_notes para encontrar as notas que esperam no meu Inbox e list_folders para ver "
      u"para onde podem ir. Leia cada nota e proponha movê-la para a melhor pasta com move_note. "
      u"Pule as notas sobre as quais tiver dúvida e diga por quê."},
     {u"Organizar mi Inbox",
      u"Propone adónde va cada nota que está esperando.",
      u"Usa list_notes para encontrar las notas que esperan en mi Inbox y list_folders para ver "
      u"adónde pueden ir. Lee cada nota y propón moverla a la mejor carpeta con move_note. Omite "
      u"las notas de las que no estés seguro y dime por qué."}},
    {Kind::skill, u"unblock-projects",
     {u"Unblock stalled projects",
      u"Finds what's stuck and suggests the next step.",
      u"Use get_overview to find my stalled projects. For each one, read its context with "
      u"get_project_context, tell me why it seems stuck and propose the smallest next step as a "
      u"task with add_task."},
     {u"Destravar projetos parados",
      u"Encontra o que está travado e sugere o próximo passo.",
      u"Use get_overview para encontrar meus projetos parados. Para cada um, leia o contexto com "
      u"get_project_context, diga por que parece travado e proponha o menor próximo passo como "
      u"tarefa com add_task."},
     {u"Destrabar proyectos detenidos",
      u"Encuentra lo que está trabado y sugiere el siguiente paso.",
      u"Usa get_overview para encontrar mis proyectos detenidos. Para cada uno, lee su contexto con "
      u"get_project_context, dime por qué parece trabado y propón el siguiente paso más pequeño "
      u"como tarea con add_task."}},
    {Kind::skill, u"clean-context",
     {u"Clean up my context",
      u"Goes through the health list and proposes fixes.",
      u"Use get_context_health to read my context health list. Group the findings by importance. "
      u"Propose fixes for broken links and duplicates with update_note, and tell me what I must "
      u"decide myself for the rest."},
     {u"Limpar meu contexto",
      u"Percorre a lista de saúde e propõe correções.",
      u"Use get_context_health para ler minha lista de saúde do contexto. Agrupe os achados por "
      u"importância. Proponha correções para links quebrados e duplicatas com update_note e diga o "
      u"que eu mesmo preciso decidir sobre o resto."},
     {u"Limpiar mi contexto",
      u"Recorre la lista de salud y propone arreglos.",
      u"Usa get_context_health para leer mi lista de salud del contexto. Agrupa los hallazgos por "
      u"importancia. Propón arreglos para los enlaces rotos y los duplicados con update_note, y "
      u"dime qué debo decidir yo sobre el resto."}},
    {Kind::skill, u"meeting-actions",
     {u"Action items from meetings",
      u"Collects what was promised in recent meetings.",
      u"Use list_meetings to find my last five meetings and read_note to read each one. List who "
      u"promised what. Check my existing tasks with list_tasks to avoid repeats, then propose each "
      u"missing task with add_task."},
     {u"Pendências das reuniões",
      u"Junta o que foi prometido nas últimas reuniões.",
      u"Use list_meetings para encontrar minhas últimas cinco reuniões e read_note para ler cada "
      u"uma. Liste quem prometeu o quê. Confira minhas tarefas com list_tasks para evitar "
      u"repetições e proponha cada tarefa que faltar com add_task."},
     {u"Pendientes de las reuniones",
      u"Reúne lo que se prometió en las últimas reuniones.",
      u"Usa list_meetings para encontrar mis últimas cinco reuniones y read_note para leer cada "
      u"una. Enumera quién prometió qué. Revisa mis tareas con list_tasks para no repetirlas y "
      u"propón cada tarea que falte con add_task."}},
    {Kind::skill, u"draft-message",
     {u"Draft a message",
      u"A message or email written from what your notes say.",
      u"Ask me who the message is for and what it must say. Use search_notes to gather the facts "
      u"from my notes, then write a short draft in my usual tone. Don't change anything."},
     {u"Rascunhar mensagem",
      u"Uma mensagem ou e-mail escrito a partir do que suas notas dizem.",
      u"Pergunte para quem é a mensagem e o que ela precisa dizer. Use search_notes para reunir os "
      u"fatos das minhas notas e escreva um rascunho curto no meu tom de sempre. Não altere nada."},
     {u"Redactar mensaje",
      u"Un mensaje o correo escrito a partir de lo que dicen tus notas.",
      u"Pregúntame para quién es el mensaje y qué debe decir. Usa search_notes para reunir los "
      u"datos de mis notas y escribe un borrador corto con mi tono habitual. No cambies nada."}},
    {Kind::skill, u"compare-options",
     {u"Compare options",
      u"Lays out a choice using what you've already saved.",
      u"Ask me which options to compare. Use search_notes to find what my notes say about each. "
      u"Show a short table of what favours each option, what is against it and what is still open. "
      u"End with a recommendation and what would change it. Don't change anything."},
     {u"Comparar opções",
      u"Organiza uma escolha usando o que você já guardou.",
      u"Pergunte quais opções comparar. Use search_notes para ver o que minhas notas dizem sobre "
      u"cada uma. Mostre uma tabela curta com o que favorece cada opção, o que pesa contra e o que "
      u"ainda está em aberto. Termine com uma recomendação e o que a mudaria. Não altere nada."},
     {u"Comparar opciones",
      u"Ordena una elección con lo que ya guardaste.",
      u"Pregúntame qué opciones comparar. Usa search_notes para ver qué dicen mis notas de cada "
      u"una. Muestra una tabla corta con lo que favorece cada opción, lo que juega en contra y lo "
      u"que sigue abierto. Termina con una recomendación y lo que la cambiaría. No cambies nada."}},
    {Kind::skill, u"mind-map",
     {u"Mind map from a note",
      u"Turns a note into a diagram you can read at a glance.",
      u"Ask me which note. Write a Mermaid mind map of its main ideas in a mermaid code block, at "
      u"most three levels deep, and propose appending it to the note with append_to_note."},
     {u"Mapa mental da nota",
      u"Transforma uma nota num diagrama que se lê num relance.",
      u"Pergunte qual nota. Escreva um mapa mental em Mermaid das ideias principais dela num bloco "
      u"de código mermaid, com no máximo três níveis, e proponha acrescentá-lo à nota com "
      u"append_to_note."},
     {u"Mapa mental de la nota",
      u"Convierte una nota en un diagrama que se lee de un vistazo.",
      u"Pregúntame qué nota. Escribe un mapa mental en Mermaid de sus ideas principales en un "
      u"bloque de código mermaid, con tres niveles como máximo, y propón añadirlo a la nota con "
      u"append_to_note."}},
    {Kind::skill, u"slides-outline",
     {u"Slides from a note",
      u"An outline for a presentation, slide by slide.",
      u"Ask me which note and for which audience. Write an outline with one idea per slide, each "
      u"with a title and up to three bullets. Propose it as a new note with create_note, linking to "
      u"the source note."},
     {u"Roteiro de slides",
      u"Um roteiro para uma apresentação, slide por slide.",
      u"Pergunte qual nota e para qual público. Escreva um roteiro com uma ideia por slide, cada "
      u"uma com um título e até três tópicos. Proponha-o como nota nova com create_note, com um "
      u"link para a nota de origem."},
     {u"Guion de diapositivas",
      u"Un guion para una presentación, diapositiva por diapositiva.",
      u"Pregúntame qué nota y para qué público. Escribe un guion con una idea por diapositiva, cada "
      u"una con un título y hasta tres viñetas. Propónlo como nota nueva con create_note, con un "
      u"enlace a la nota de origen."}},
    {Kind::skill, u"review-questions",
     {u"Questions to remember",
      u"Tests what you've saved, so it sticks.",
      u"Ask me which topic. Use search_notes to find my notes on it and write five questions, with "
      u"the answers hidden at the end. Ask me the questions one at a time, and for each one I miss, "
      u"tell me which note to reread."},
     {u"Perguntas para lembrar",
      u"Testa o que você guardou, para não esquecer.",
      u"Pergunte qual assunto. Use search_notes para encontrar minhas notas sobre ele e escreva "
      u"cinco perguntas, com as respostas escondidas no final. Faça as perguntas uma de cada vez e, "
      u"para cada uma que eu errar, diga qual nota reler."},
     {u"Preguntas para recordar",
      u"Pone a prueba lo que guardaste, para que no se olvide.",
      u"Pregúntame qué tema. Usa search_notes para encontrar mis notas sobre él y escribe cinco "
      u"preguntas, con las respuestas ocultas al final. Hazme las preguntas de una en una y, por "
      u"cada una que falle, dime qué nota releer."}},
    {Kind::skill, u"tidy-note",
     {u"Tidy a note",
      u"Fixes headings, lists and tags, without changing the meaning.",
      u"Ask me which note. Fix its structure: clear headings, lists where they help and consistent "
      u"tags, keeping my words and my meaning. Propose the result with update_note."},
     {u"Arrumar nota",
      u"Corrige títulos, listas e tags, sem mudar o sentido.",
      u"Pergunte qual nota. Arrume a estrutura dela: títulos claros, listas onde ajudam e tags "
      u"consistentes, mantendo minhas palavras e meu sentido. Proponha o resultado com update_note."},
     {u"Ordenar nota",
      u"Corrige títulos, listas y etiquetas, sin cambiar el sentido.",
      u"Pregúntame qué nota. Ordena su estructura: títulos claros, listas donde ayuden y etiquetas "
      u"coherentes, manteniendo mis palabras y mi sentido. Propón el resultado con update_note."}},
    {Kind::skill, u"split-note",
     {u"Split a long note",
      u"Breaks a long note into smaller, linked notes.",
      u"Ask me which note. Find its separate ideas and propose one new note per idea with "
      u"create_note, each linking back to the source note. Leave the source note unchanged."},
     {u"Dividir nota longa",
      u"Divide uma nota longa em notas menores e ligadas.",
      u"Pergunte qual nota. Encontre as ideias separadas dela e proponha uma nota nova por ideia "
      u"com create_note, cada uma com um link de volta para a nota de origem. Deixe a nota de "
      u"origem como está."},
     {u"Dividir nota larga",
      u"Divide una nota larga en notas más pequeñas y enlazadas.",
      u"Pregúntame qué nota. Encuentra sus ideas separadas y propón una nota nueva por idea con "
      u"create_note, cada una con un enlace de vuelta a la nota de origen. Deja la nota de origen "
      u"sin cambios."}},
    {Kind::skill, u"chart-from-note",
     {u"Chart from a note",
      u"Shows the numbers in a note as a chart.",
      u"Ask me which note. Write the best chart for its numbers in a mermaid code block, or tell me "
      u"if the numbers don't support one. Propose appending the chart to the note with "
      u"append_to_note."},
     {u"Gráfico da nota",
      u"Mostra os números de uma nota num gráfico.",
      u"Pergunte qual nota. Escreva o melhor gráfico para os números dela num bloco de código "
      u"mermaid, ou diga se os números não permitem um. Proponha acrescentar o gráfico à nota com "
      u"append_to_note."},
     {u"Gráfico de la nota",
      u"Muestra los números de una nota en un gráfico.",
      u"Pregúntame qué nota. Escribe el mejor gráfico para sus números en un bloque de código "
      u"mermaid, o dime si los números no dan para uno. Propón añadir el gráfico a la nota con "
      u"append_to_note."}},
    {Kind::skill, u"track-habits",
     {u"Track a habit",
      u"Finds a habit in your daily notes and shows how it's going.",
      u"Ask me which habit. Use search_notes to find it in my daily notes. Tell me on how many of "
      u"the last 30 days I did it and what stands out, citing the notes. Don't change anything."},
     {u"Acompanhar hábito",
      u"Encontra um hábito nas suas notas diárias e mostra como está indo.",
      u"Pergunte qual hábito. Use search_notes para encontrá-lo nas minhas notas diárias. Diga em "
      u"quantos dos últimos 30 dias eu o fiz e o que chama a atenção, citando as notas. Não altere "
      u"nada."},
     {u"Seguir hábito",
      u"Encuentra un hábito en tus notas diarias y muestra cómo va.",
      u"Pregúntame qué hábito. Usa search_notes para encontrarlo en mis notas diarias. Dime en "
      u"cuántos de los últimos 30 días lo hice y qué destaca, citando las notas. No cambies nada."}},
    {Kind::template_, u"daily",
     {u"Daily note",
      u"Used when you open Today.",
      u"# {{date}}\n\n## Focus\n\n- [ ] \n\n## Notes\n\n"},
     {u"Nota diária",
      u"Usada quando você abre o Hoje.",
      u"# {{date}}\n\n## Foco\n\n- [ ] \n\n## Notas\n\n"},
     {u"Nota diaria",
      u"Se usa al abrir Hoy.",
      u"# {{date}}\n\n## Foco\n\n- [ ] \n\n## Notas\n\n"}},
    {Kind::template_, u"weekly",
     {u"Weekly note",
      u"Goals, wins and lessons for the week.",
      u"# {{title}}\n\n## Goals\n\n- [ ] \n\n## Wins\n\n\n## Lessons\n\n"},
     {u"Nota semanal",
      u"Metas, vitórias e aprendizados da semana.",
      u"# {{title}}\n\n## Metas\n\n- [ ] \n\n## Vitórias\n\n\n## Aprendizados\n\n"},
     {u"Nota semanal",
      u"Metas, logros y aprendizajes de la semana.",
      u"# {{title}}\n\n## Metas\n\n- [ ] \n\n## Logros\n\n\n## Aprendizajes\n\n"}},
    {Kind::template_, u"decision",
     {u"Decision",
      u"What was decided, why, and what else was on the table.",
      u"## Decision\n\n\n## Why\n\n\n## Options considered\n\n- \n\n## Who decided, and when\n\n"},
     {u"Decisão",
      u"O que foi decidido, por quê e quais eram as outras opções.",
      u"## Decisão\n\n\n## Por quê\n\n\n## Opções consideradas\n\n- \n\n## Quem decidiu e quando\n\n"},
     {u"Decisión",
      u"Qué se decidió, por qué y qué otras opciones había.",
      u"## Decisión\n\n\n## Por qué\n\n\n## Opciones consideradas\n\n- \n\n## Quién decidió y cuándo\n\n"}},
    {Kind::template_, u"one-on-one",
     {u"One-on-one",
      u"A recurring conversation with someone.",
      u"## How things are going\n\n\n## Topics\n\n- \n\n## Next steps\n\n- [ ] \n"},
     {u"Conversa 1:1",
      u"Uma conversa recorrente com alguém.",
      u"## Como vão as coisas\n\n\n## Assuntos\n\n- \n\n## Próximos passos\n\n- [ ] \n"},
     {u"Conversación 1:1",
      u"Una conversación periódica con alguien.",
      u"## Cómo van las cosas\n\n\n## Temas\n\n- \n\n## Próximos pasos\n\n- [ ] \n"}},
    {Kind::template_, u"weekly-status",
     {u"Weekly status",
      u"What happened, what's next, what's blocked.",
      u"## Done this week\n\n\n## Next week\n\n\n## Blocked\n\n\n"},
     {u"Status semanal",
      u"O que aconteceu, o que vem depois, o que está travado.",
      u"## Feito na semana\n\n\n## Próxima semana\n\n\n## Travado\n\n\n"},
     {u"Estado semanal",
      u"Qué pasó, qué sigue, qué está trabado.",
      u"## Hecho esta semana\n\n\n## Próxima semana\n\n\n## Trabado\n\n\n"}},
    {Kind::template_, u"brief",
     {u"Brief",
      u"Explain a piece of work before it starts.",
      u"## Context\n\n\n## Goal\n\n\n## Audience\n\n\n## Out of scope\n\n\n"},
     {u"Briefing",
      u"Explique um trabalho antes de ele começar.",
      u"## Contexto\n\n\n## Objetivo\n\n\n## Público\n\n\n## Fora do escopo\n\n\n"},
     {u"Briefing",
      u"Explica un trabajo antes de que empiece.",
      u"## Contexto\n\n\n## Objetivo\n\n\n## Público\n\n\n## Fuera de alcance\n\n\n"}},
    {Kind::template_, u"retrospective",
     {u"Retrospective",
      u"What to keep and change after a project.",
      u"## What went well\n\n\n## What went badly\n\n\n## What we'll change\n\n\n"},
     {u"Retrospectiva",
      u"O que manter e o que mudar depois de um projeto.",
      u"## O que foi bem\n\n\n## O que foi mal\n\n\n## O que vamos mudar\n\n\n"},
     {u"Retrospectiva",
      u"Qué mantener y qué cambiar después de un proyecto.",
      u"## Qué salió bien\n\n\n## Qué salió mal\n\n\n## Qué vamos a cambiar\n\n\n"}},
    {Kind::template_, u"post-mortem",
     {u"Post-mortem",
      u"Understand a failure without blaming anyone.",
      u"## What happened\n\n\n## Impact\n\n\n## Cause\n\n\n## How we'll prevent it\n\n\n"},
     {u"Pós-incidente",
      u"Entenda uma falha sem culpar ninguém.",
      u"## O que aconteceu\n\n\n## Impacto\n\n\n## Causa\n\n\n## Como vamos evitar\n\n\n"},
     {u"Post mortem",
      u"Entiende un fallo sin culpar a nadie.",
      u"## Qué pasó\n\n\n## Impacto\n\n\n## Causa\n\n\n## Cómo lo vamos a evitar\n\n\n"}},
    {Kind::template_, u"person",
     {u"Person",
      u"What you know about someone you work with.",
      u"## Role\n\n\n## How they like to work\n\n\n## What we've talked about\n\n\n"},
     {u"Pessoa",
      u"O que você sabe sobre alguém com quem trabalha.",
      u"## Papel\n\n\n## Como gosta de trabalhar\n\n\n## Do que já falamos\n\n\n"},
     {u"Persona",
      u"Lo que sabes de alguien con quien trabajas.",
      u"## Rol\n\n\n## Cómo le gusta trabajar\n\n\n## De qué hemos hablado\n\n\n"}},
    {Kind::template_, u"client",
     {u"Client",
      u"One place for a client's context.",
      u"## Who they are\n\n\n## What they want\n\n\n## Contacts\n\n\n## History\n\n\n"},
     {u"Cliente",
      u"Um lugar para o contexto de um cliente.",
      u"## Quem é\n\n\n## O que quer\n\n\n## Contatos\n\n\n## Histórico\n\n\n"},
     {u"Cliente",
      u"Un lugar para el contexto de un cliente.",
      u"## Quién es\n\n\n## Qué quiere\n\n\n## Contactos\n\n\n## Historial\n\n\n"}},
    {Kind::template_, u"research",
     {u"Research",
      u"A question, what you found and what it means.",
      u"## Question\n\n\n## What I found\n\n\n## What it means\n\n\n## Open questions\n\n\n"},
     {u"Pesquisa",
      u"Uma pergunta, o que você encontrou e o que significa.",
      u"## Pergunta\n\n\n## O que encontrei\n\n\n## O que significa\n\n\n## Dúvidas em aberto\n\n\n"},
     {u"Investigación",
      u"Una pregunta, lo que encontraste y qué significa.",
      u"## Pregunta\n\n\n## Lo que encontré\n\n\n## Qué significa\n\n\n## Dudas abiertas\n\n\n"}},
    {Kind::template_, u"launch",
     {u"Launch plan",
      u"Everything a launch needs, on one page.",
      u"## What we're launching\n\n\n## Date\n\n\n## Who does what\n\n\n## Risks\n\n\n"},
     {u"Plano de lançamento",
      u"Tudo o que um lançamento precisa, numa página.",
      u"## O que vamos lançar\n\n\n## Data\n\n\n## Quem faz o quê\n\n\n## Riscos\n\n\n"},
     {u"Plan de lanzamiento",
      u"Todo lo que necesita un lanzamiento, en una página.",
      u"## Qué vamos a lanzar\n\n\n## Fecha\n\n\n## Quién hace qué\n\n\n## Riesgos\n\n\n"}},
    {Kind::theme, u"indigo",
     {u"Indigo",
      u"Colors for the whole app.",
      u"accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9"},
     {u"Índigo",
      u"Cores para o app inteiro.",
      u"accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9"},
     {u"Índigo",
      u"Colores para toda la app.",
      u"accent: 5457B8\naccentText: 4B4EAE\naccentSoft: EEEEFA\nsurface: F7F7F9"}},
    {Kind::theme, u"ocean",
     {u"Ocean",
      u"Colors for the whole app.",
      u"accent: 1F6FA8\naccentText: 1A6295\naccentSoft: E5F1F9\nsurface: F5F8FA"},
     {u"Oceano",
      u"Cores para o app inteiro.",
      u"accent: 1F6FA8\naccentText: 1A6295\naccentSoft: E5F1F9\nsurface: F5F8FA"},
     {u"Océano",
      u"Colores para toda la app.",
      u"accent: 1F6FA8\naccentText: 1A6295\naccentSoft: E5F1F9\nsurface: F5F8FA"}},
    {Kind::theme, u"forest",
     {u"Forest",
      u"Colors for the whole app.",
      u"accent: 2E7D5B\naccentText: 27704F\naccentSoft: E6F3EC\nsurface: F5F8F6"},
     {u"Floresta",
      u"Cores para o app inteiro.",
      u"accent: 2E7D5B\naccentText: 27704F\naccentSoft: E6F3EC\nsurface: F5F8F6"},
     {u"Bosque",
      u"Colores para toda la app.",
      u"accent: 2E7D5B\naccentText: 27704F\naccentSoft: E6F3EC\nsurface: F5F8F6"}},
    {Kind::theme, u"terracotta",
     {u"Terracotta",
      u"Colors for the whole app.",
      u"accent: B4532A\naccentText: A44A24\naccentSoft: FAEBE4\nsurface: FAF7F5"},
     {u"Terracota",
      u"Cores para o app inteiro.",
      u"accent: B4532A\naccentText: A44A24\naccentSoft: FAEBE4\nsurface: FAF7F5"},
     {u"Terracota",
      u"Colores para toda la app.",
      u"accent: B4532A\naccentText: A44A24\naccentSoft: FAEBE4\nsurface: FAF7F5"}},
    {Kind::theme, u"plum",
     {u"Plum",
      u"Colors for the whole app.",
      u"accent: 84408F\naccentText: 773983\naccentSoft: F4E9F6\nsurface: F9F6F9"},
     {u"Ameixa",
      u"Cores para o app inteiro.",
      u"accent: 84408F\naccentText: 773983\naccentSoft: F4E9F6\nsurface: F9F6F9"},
     {u"Ciruela",
      u"Colores para toda la app.",
      u"accent: 84408F\naccentText: 773983\naccentSoft: F4E9F6\nsurface: F9F6F9"}},
    {Kind::theme, u"graphite",
     {u"Graphite",
      u"Colors for the whole app.",
      u"accent: 4A4F57\naccentText: 41454D\naccentSoft: ECEDEF\nsurface: F6F6F7"},
     {u"Grafite",
      u"Cores para o app inteiro.",
      u"accent: 4A4F57\naccentText: 41454D\naccentSoft: ECEDEF\nsurface: F6F6F7"},
     {u"Grafito",
      u"Colores para toda la app.",
      u"accent: 4A4F57\naccentText: 41454D\naccentSoft: ECEDEF\nsurface: F6F6F7"}},
    {Kind::theme, u"rose",
     {u"Rose",
      u"Colors for the whole app.",
      u"accent: C0366B\naccentText: AE2F60\naccentSoft: FBE8EF\nsurface: FBF6F8"},
     {u"Rosa",
      u"Cores para o app inteiro.",
      u"accent: C0366B\naccentText: AE2F60\naccentSoft: FBE8EF\nsurface: FBF6F8"},
     {u"Rosa",
      u"Colores para toda la app.",
      u"accent: C0366B\naccentText: AE2F60\naccentSoft: FBE8EF\nsurface: FBF6F8"}},
    {Kind::theme, u"amber",
     {u"Amber",
      u"Colors for the whole app.",
      u"accent: 9A5B0B\naccentText: 8A5109\naccentSoft: FAF0DF\nsurface: FAF8F3"},
     {u"Âmbar",
      u"Cores para o app inteiro.",
      u"accent: 9A5B0B\naccentText: 8A5109\naccentSoft: FAF0DF\nsurface: FAF8F3"},
     {u"Ámbar",
      u"Colores para toda la app.",
      u"accent: 9A5B0B\naccentText: 8A5109\naccentSoft: FAF0DF\nsurface: FAF8F3"}},
    {Kind::theme, u"teal",
     {u"Teal",
      u"Colors for the whole app.",
      u"accent: 0F7C78\naccentText: 0D6F6C\naccentSoft: E0F3F2\nsurface: F4F8F8"},
     {u"Menta",
      u"Cores para o app inteiro.",
      u"accent: 0F7C78\naccentText: 0D6F6C\naccentSoft: E0F3F2\nsurface: F4F8F8"},
     {u"Menta",
      u"Colores para toda la app.",
      u"accent: 0F7C78\naccentText: 0D6F6C\naccentSoft: E0F3F2\nsurface: F4F8F8"}},
    {Kind::theme, u"wine",
     {u"Wine",
      u"Colors for the whole app.",
      u"accent: 8E2B3D\naccentText: 802636\naccentSoft: F7E7EA\nsurface: FAF6F6"},
     {u"Vinho",
      u"Cores para o app inteiro.",
      u"accent: 8E2B3D\naccentText: 802636\naccentSoft: F7E7EA\nsurface: FAF6F6"},
     {u"Vino",
      u"Colores para toda la app.",
      u"accent: 8E2B3D\naccentText: 802636\naccentSoft: F7E7EA\nsurface: FAF6F6"}},
};

} // namespace

// Builds the list afresh on each call and hands it to the caller, who may change it without
// touching the catalogue. A caller that shows another language has to call again, as the returned
// items hold the text of one language. Position n is the same entry for all languages, because
// neither the order nor the number of items depends on the language.
std::vector<VaultItem> Gallery::items(Guide::Language language)
{
    std::vector<VaultItem> items;
    // std::size counts the entries of the array itself, so the count follows the table without a
    // constant to maintain. Since the loop adds exactly one item per entry, the vector never has
    // to grow and move its items.
    items.reserve(std::size(catalogue));
    // Nothing is filtered or sorted: the order in the table is the order of the result, so moving
    // an entry there moves it for the callers.
    for (const Entry &entry : catalogue) {
        // The language is resolved once per entry and the three texts come from the same block, so
        // an item can't mix two languages.
        const Texts &texts = entry.in(language);
        // The arguments go by position: kind, id, title, summary, body. The last four are all
        // strings, so a swap would compile unnoticed. Given no length, fromUtf16 reads up to the
        // terminating zero, which means a literal must not contain a zero character of its own;
        // line breaks and "{{...}}" are copied as they are. A null pointer from an incomplete
        // entry would give an empty string here, not an error.
        items.emplace_back(entry.kind, QString::fromUtf16(entry.id), QString::fromUtf16(texts.title),
                           QString::fromUtf16(texts.summary), QString::fromUtf16(texts.body));
    }
    return items;
}

} // namespace zelk
