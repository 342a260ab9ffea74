// The five guides' texts in English, Portuguese and Spanish. A body is one introductory
// paragraph, headed sections of paragraphs and bullets, and one closing tip ("> ").
#include "services/GuideLibrary_p.h"

namespace zelk::Guide::Library {

// The order of the entries is the order in which `all` lists the guides and `after` moves through
// them, so inserting or moving one changes what follows what. The ids are keys used elsewhere:
// `all` hides "zelk-method" or "para" by id, and `Guide::practice` picks the exercise by id. Both
// method guides stand at the front, and since the method hides one of them, a reader sees the
// other first and then the same three guides.
const QList<Entry> &entries()
{
    // Each entry is an id and its texts by language: title, summary, Markdown body. Bodies are raw
    // strings, so line breaks count as written and backslash escapes would appear literally. A
    // paragraph must stay on one line, however long, since each line becomes its own block, and
    // markers must start at the first column, as indentation would turn them into paragraphs.
    // Blank lines are for the eye and are skipped. In "weekly-review" the four headed sections
    // after the introduction must keep their number and order in every language, because the
    // checklist gives them 5, 8, 4 and 3 minutes by position.
    static const QList<Entry> library{
        {QStringLiteral("zelk-method"),
         {{Language::english,
           {QStringLiteral("The Zelk method"),
            QStringLiteral("Five places, so you and your AI always know what can be trusted."),
            QStringLiteral(R"md(Your AI is only as good as the context it gets. If raw material, half-formed ideas and approved decisions all sit in one pile, neither you nor your assistant can tell which notes to trust. The Zelk method gives every note one of five places, so the place itself says how far a note can be relied on.

## The five places
- **Inbox**: everything new lands here first, unsorted and unjudged.
- **Sources**: original material kept as it came: PDFs, articles, transcripts, conversations.
- **Knowledge**: what you have understood and approved: decisions, summaries, how things work.
- **In progress**: work happening now, one folder per project.
- **Done**: finished work, kept out of the way but never lost.

## Why separate sources from knowledge?
A source is what someone else said; knowledge is what you decided is true. Keeping them apart lets your AI quote a source without mistaking it for a decision, and lets you see at a glance which notes you have already checked.

## How it flows
Notes arrive in the Inbox. When you sort them, originals go to Sources and anything you have concluded goes to Knowledge. Projects in progress draw on both; when one ends, it moves to Done.

## Things move
A place is not a final verdict. A source becomes knowledge once you have read it and written down what it means; a finished project goes to Done; a decision that no longer holds can go back to the Inbox.

> In the AI screen, choose the approval setting that asks you first, so nothing your assistant writes reaches Knowledge before you have read it.
)md")}},
          {Language::portuguese,
           {QStringLiteral("O Método Zelk"),
            QStringLiteral("Cinco lugares, para você e sua IA saberem sempre no que confiar."),
            QStringLiteral(R"md(Sua IA é tão boa quanto o contexto que recebe. Se material bruto, ideias pela metade e decisões aprovadas ficam todos na mesma pilha, nem você nem seu assistente conseguem saber em quais notas confiar. O Método Zelk dá a cada nota um de cinco lugares, e o próprio lugar diz quanto se pode confiar nela.

## Os cinco lugares
- **Inbox**: tudo o que é novo chega aqui primeiro, sem ordem e sem julgamento.
- **Fontes**: material original guardado como veio: PDFs, artigos, transcrições, conversas.
- **Conhecimento**: o que você entendeu e aprovou: decisões, resumos, como as coisas funcionam.
- **Em andamento**: trabalho acontecendo agora, uma pasta por projeto.
- **Concluído**: trabalho terminado, fora do caminho, mas nunca perdido.

## Por que separar fontes de conhecimento?
Uma fonte é o que outra pessoa disse; conhecimento é o que você decidiu que é verdade. Mantê-los separados deixa sua IA citar uma fonte sem confundi-la com uma decisão, e deixa você ver num relance quais notas já conferiu.

## Como tudo flui
As notas chegam no Inbox. Quando você as organiza, os originais vão para Fontes e o que você concluiu vai para Conhecimento. Os projetos em andamento usam os dois; quando um termina, vai para Concluído.

## As coisas mudam de lugar
Um lugar não é um veredito final. Uma fonte vira conhecimento quando você a lê e escreve o que ela significa; um projeto terminado vai para Concluído; uma decisão que não vale mais pode voltar ao Inbox.

> Na tela de IA, escolha a configuração de aprovação que pergunta antes, para que nada do que seu assistente escreve chegue ao Conhecimento sem que você tenha lido.
)md")}},
          {Language::spanish,
           {QStringLiteral("El Método Zelk"),
            QStringLiteral("Cinco lugares, para que tú y tu IA sepan siempre en qué confiar."),
            QStringLiteral(R"md(Tu IA es tan buena como el contexto que recibe. Si el material en bruto, las ideas a medio hacer y las decisiones aprobadas están en el mismo montón, ni tú ni tu asistente saben en qué notas confiar. El Método Zelk da a cada nota uno de cinco lugares, y el propio lugar dice cuánto se puede confiar en ella.

## Los cinco lugares
- **Inbox**: todo lo nuevo llega aquí primero, sin ordenar y sin juzgar.
- **Fuentes**: material original guardado tal como llegó: PDF, artículos, transcripciones, conversaciones.
- **Conocimiento**: lo que entendiste y aprobaste: decisiones, resúmenes, cómo funcionan las cosas.
- **En curso**: trabajo que ocurre ahora, una carpeta por proyecto.
- **Terminado**: trabajo acabado, fuera del camino pero nunca perdido.

## ¿Por qué separar las fuentes del conocimiento?
Una fuente es lo que dijo otra persona; el conocimiento es lo que tú decidiste que es cierto. Mantenerlos separados permite que tu IA cite una fuente sin confundirla con una decisión, y te deja ver de un vistazo qué notas ya revisaste.

## Cómo fluye todo
Las notas llegan al Inbox. Cuando las ordenas, los originales van a Fuentes y lo que concluiste va a Conocimiento. Los proyectos en curso se apoyan en ambos; cuando uno termina, pasa a Terminado.

## Las cosas se mueven
Un lugar no es un veredicto final. Una fuente se vuelve conocimiento cuando la lees y escribes lo que significa; un proyecto acabado va a Terminado; una decisión que ya no vale puede volver al Inbox.

> En la pantalla de IA, elige el ajuste de aprobación que pregunta primero, para que nada de lo que escribe tu asistente llegue a Conocimiento sin que lo leas.
)md")}}}},

        {QStringLiteral("para"),
         {{Language::english,
           {QStringLiteral("The PARA folders"),
            QStringLiteral("Four folders, sorted by how soon you'll need something, not by topic."),
            QStringLiteral(R"md(PARA is a way of sorting notes by how soon you will act on them, not by what they are about. It has four folders, and almost everything you keep fits one of them. Sorting by action keeps the notes you need this week close at hand.

## The four folders
- **Projects**: work with a result and an end, like launching a site or planning a trip.
- **Areas**: responsibilities that never end, like health, finances or a team you lead.
- **Resources**: topics you find interesting and may use someday.
- **Archive**: anything finished or no longer active.

## Why not by topic?
Folders by topic grow without end, and a note about bread can belong to cooking, chemistry and a birthday at once. Asking when you will need a note has one answer, and it keeps your current work in front of you.

## How to decide
When a note arrives, ask these questions in order and stop at the first yes.
- Does it move a project with a deadline forward? Put it in Projects.
- Does it belong to something you look after for good? Put it in Areas.
- Might it be useful someday? Put it in Resources.
- Is it finished or no longer relevant? Put it in Archive.

## Things move
Notes travel between the folders. A resource joins a project when you start using it, and a project goes to the Archive when it is done. Moving a note is cheap, so move it whenever its answer changes.

> The sidebar collections show your projects, areas and resources side by side, so you can see at a glance where each note lives.
)md")}},
          {Language::portuguese,
           {QStringLiteral("As pastas PARA"),
            QStringLiteral("Quatro pastas, organizadas por quando você vai precisar de algo, não por assunto."),
            QStringLiteral(R"md(PARA é um jeito de organizar notas por quando você vai agir sobre elas, não pelo assunto. São quatro pastas, e quase tudo o que você guarda cabe em uma delas. Organizar pela ação deixa à mão as notas de que você precisa nesta semana.

## As quatro pastas
- **Projetos**: trabalho com um resultado e um fim, como lançar um site ou planejar uma viagem.
- **Áreas**: responsabilidades que nunca acabam, como saúde, finanças ou uma equipe que você lidera.
- **Recursos**: assuntos que interessam a você e que podem ser úteis um dia.
- **Arquivo**: tudo o que terminou ou não está mais ativo.

## Por que não por assunto?
Pastas por assunto crescem sem fim, e uma nota sobre pão pode ser de culinária, de química e de um aniversário ao mesmo tempo. Perguntar quando você vai precisar de uma nota tem uma só resposta, e mantém o trabalho atual à sua frente.

## Como decidir
Quando uma nota chegar, faça estas perguntas em ordem e pare no primeiro sim.
- Ela faz avançar um projeto com prazo? Coloque em Projetos.
- Ela pertence a algo de que você cuida para sempre? Coloque em Áreas.
- Ela pode ser útil um dia? Coloque em Recursos.
- Ela terminou ou não importa mais? Coloque em Arquivo.

## As coisas mudam de lugar
As notas viajam entre as pastas. Um recurso entra num projeto quando você começa a usá-lo, e um projeto vai para o Arquivo quando termina. Mover uma nota é barato, então mova sempre que a resposta mudar.

> As coleções da barra lateral mostram seus projetos, áreas e recursos lado a lado, para você ver num relance onde cada nota está.
)md")}},
          {Language::spanish,
           {QStringLiteral("Las carpetas PARA"),
            QStringLiteral("Cuatro carpetas, ordenadas por cuándo vas a necesitar algo, no por tema."),
            QStringLiteral(R"md(PARA es una forma de ordenar las notas según cuándo vas a actuar sobre ellas, no según su tema. Son cuatro carpetas, y casi todo lo que guardas cabe en una de ellas. Ordenar por acción mantiene a mano las notas que necesitas esta semana.

## Las cuatro carpetas
- **Proyectos**: trabajo con un resultado y un final, como lanzar un sitio o planear un viaje.
- **Áreas**: responsabilidades que nunca terminan, como la salud, las finanzas o un equipo que diriges.
- **Recursos**: temas que te interesan y que quizá uses algún día.
- **Archivo**: todo lo que terminó o ya no está activo.

## ¿Por qué no por tema?
Las carpetas por tema crecen sin fin, y una nota sobre pan puede ser de cocina, de química y de un cumpleaños a la vez. Preguntar cuándo vas a necesitar una nota tiene una sola respuesta, y mantiene tu trabajo actual delante de ti.

## Cómo decidir
Cuando llegue una nota, hazte estas preguntas en orden y detente en el primer sí.
- ¿Hace avanzar un proyecto con fecha límite? Ponla en Proyectos.
- ¿Pertenece a algo que cuidas para siempre? Ponla en Áreas.
- ¿Podría servir algún día? Ponla en Recursos.
- ¿Está terminada o ya no importa? Ponla en Archivo.

## Las cosas se mueven
Las notas viajan entre las carpetas. Un recurso entra en un proyecto cuando empiezas a usarlo, y un proyecto va al Archivo cuando termina. Mover una nota cuesta poco, así que muévela cada vez que cambie su respuesta.

> Las colecciones de la barra lateral muestran tus proyectos, áreas y recursos uno al lado del otro, para que veas de un vistazo dónde está cada nota.
)md")}}}},

        {QStringLiteral("capture"),
         {{Language::english,
           {QStringLiteral("Capture without thinking"),
            QStringLiteral("Why the Inbox should be fast and a little messy."),
            QStringLiteral(R"md(Ideas arrive at bad moments: in a meeting, on a walk, halfway through another task. If saving one takes more than a few seconds, you will skip it, and the thought is gone. Capture is the habit of keeping things the moment they strike you, and deciding about them later.

## Keep what strikes you
You do not need a reason to keep something. If it made you pause, write it down. Good candidates:
- A thought or a question you want to come back to.
- A line from a book, a talk or a podcast.
- A task that popped up while you were doing something else.

## Let the Inbox be messy
Capture is not the time to choose a title, a folder or tags. Write a few words and move on. The Inbox is meant to hold rough notes; tidying them as they arrive only slows you down and makes you capture less.

## Sort in one sitting
Once a week, or whenever the Inbox feels full, go through it in one sitting. For each note, decide: move it to its place, turn it into a task, or delete it. Sorting many notes at once is faster than sorting each one as it comes, and nothing is forgotten in between.

> Capture from anywhere with the quick-capture icon in the system tray, or press Ctrl+N inside Zelk for a new note in the Inbox.
)md")}},
          {Language::portuguese,
           {QStringLiteral("Capture sem pensar"),
            QStringLiteral("Por que o Inbox deve ser rápido e um pouco bagunçado."),
            QStringLiteral(R"md(As ideias chegam em maus momentos: numa reunião, numa caminhada, no meio de outra tarefa. Se guardar uma delas leva mais do que alguns segundos, você desiste, e o pensamento se perde. Capturar é o hábito de guardar as coisas no momento em que elas surgem e decidir sobre elas depois.

## Guarde o que chama sua atenção
Você não precisa de um motivo para guardar algo. Se fez você parar, anote. Bons candidatos:
- Um pensamento ou uma pergunta a que você quer voltar.
- Uma frase de um livro, de uma palestra ou de um podcast.
- Uma tarefa que apareceu enquanto você fazia outra coisa.

## Deixe o Inbox bagunçado
Capturar não é a hora de escolher título, pasta ou tags. Escreva algumas palavras e siga em frente. O Inbox existe para guardar notas cruas; arrumá-las quando chegam só deixa você mais lento e faz você capturar menos.

## Organize de uma vez
Uma vez por semana, ou quando o Inbox parecer cheio, passe por ele de uma só vez. Para cada nota, decida: mover para o seu lugar, transformar em tarefa ou apagar. Organizar muitas notas juntas é mais rápido do que organizar cada uma quando chega, e nada é esquecido no meio do caminho.

> Capture de qualquer lugar com o ícone de captura rápida na bandeja do sistema, ou pressione Ctrl+N dentro do Zelk para uma nota nova no Inbox.
)md")}},
          {Language::spanish,
           {QStringLiteral("Captura sin pensar"),
            QStringLiteral("Por qué el Inbox debe ser rápido y un poco desordenado."),
            QStringLiteral(R"md(Las ideas llegan en malos momentos: en una reunión, en un paseo, a mitad de otra tarea. Si guardar una lleva más de unos segundos, la dejarás pasar, y el pensamiento se pierde. Capturar es el hábito de guardar las cosas en el momento en que te llaman la atención y decidir sobre ellas después.

## Guarda lo que te llama la atención
No necesitas un motivo para guardar algo. Si te hizo detenerte, anótalo. Buenos candidatos:
- Un pensamiento o una pregunta a la que quieres volver.
- Una frase de un libro, una charla o un podcast.
- Una tarea que surgió mientras hacías otra cosa.

## Deja que el Inbox sea desordenado
Capturar no es el momento de elegir un título, una carpeta o etiquetas. Escribe unas palabras y sigue adelante. El Inbox está hecho para guardar notas en bruto; ordenarlas al llegar solo te frena y hace que captures menos.

## Ordena de una sentada
Una vez por semana, o cuando el Inbox parezca lleno, revísalo de una sentada. Para cada nota, decide: moverla a su lugar, convertirla en tarea o borrarla. Ordenar muchas notas a la vez es más rápido que ordenar cada una cuando llega, y nada se olvida entre medias.

> Captura desde cualquier lugar con el icono de captura rápida en la bandeja del sistema, o pulsa Ctrl+N dentro de Zelk para una nota nueva en el Inbox.
)md")}}}},

        {QStringLiteral("weekly-review"),
         {{Language::english,
           {QStringLiteral("The weekly review"),
            QStringLiteral("Twenty minutes on Sunday keep it all alive."),
            QStringLiteral(R"md(A system of notes stays useful only if you look at it. The weekly review is a short, regular check, about twenty minutes on a Sunday, that keeps your Inbox empty, your projects moving and the week ahead clear. Without it, notes pile up and you slowly stop trusting them.

## Empty the Inbox
Go through every note that arrived this week. Move each one to its place, turn it into a task or delete it. Do not stop to do the work itself; just decide where each thing belongs.

## Check your projects
Open each active project and ask what the next step is. If a project has no next step, write one down. If it is finished, move it to the archive; if it is stuck, decide whether to push it or let it go.

## Look at what you look after
Glance over your areas: health, money, home, the people and the work you are responsible for. Is anything being neglected? A quick look now prevents a surprise later, and may turn up a new project.

## Choose what matters next
Finally, pick the two or three things that matter most for the coming week. Write them where you will see them on Monday morning. The rest can wait; the review has already made sure nothing is lost.

> The weekly review screen walks you through these four steps and shows what arrived since your last review.
)md")}},
          {Language::portuguese,
           {QStringLiteral("A revisão semanal"),
            QStringLiteral("Vinte minutos no domingo mantêm tudo vivo."),
            QStringLiteral(R"md(Um sistema de notas só continua útil se você olhar para ele. A revisão semanal é uma conferência curta e regular, cerca de vinte minutos num domingo, que mantém seu Inbox vazio, seus projetos andando e a próxima semana clara. Sem ela, as notas se acumulam e você aos poucos deixa de confiar nelas.

## Esvazie o Inbox
Passe por cada nota que chegou nesta semana. Mova cada uma para o seu lugar, transforme em tarefa ou apague. Não pare para fazer o trabalho em si; só decida onde cada coisa fica.

## Confira os projetos
Abra cada projeto ativo e pergunte qual é o próximo passo. Se um projeto não tem próximo passo, escreva um. Se ele terminou, mova para o arquivo; se está travado, decida se vai insistir ou deixar para lá.

## Olhe para o que você cuida
Dê uma olhada nas suas áreas: saúde, dinheiro, casa, as pessoas e o trabalho pelos quais você é responsável. Alguma coisa está sendo deixada de lado? Uma olhada rápida agora evita uma surpresa depois e pode revelar um projeto novo.

## Escolha o que vem depois
Por fim, escolha as duas ou três coisas que mais importam na semana que vem. Escreva onde você vai vê-las na segunda de manhã. O resto pode esperar; a revisão já garantiu que nada se perca.

> A tela de revisão semanal guia você por estes quatro passos e mostra o que chegou desde a sua última revisão.
)md")}},
          {Language::spanish,
           {QStringLiteral("La revisión semanal"),
            QStringLiteral("Veinte minutos el domingo lo mantienen todo vivo."),
            QStringLiteral(R"md(Un sistema de notas solo sigue siendo útil si lo miras. La revisión semanal es un repaso corto y regular, unos veinte minutos un domingo, que mantiene tu Inbox vacío, tus proyectos en marcha y la próxima semana clara. Sin ella, las notas se acumulan y poco a poco dejas de confiar en ellas.

## Vacía el Inbox
Repasa cada nota que llegó esta semana. Mueve cada una a su lugar, conviértela en tarea o bórrala. No te detengas a hacer el trabajo en sí; solo decide dónde va cada cosa.

## Revisa los proyectos
Abre cada proyecto activo y pregúntate cuál es el siguiente paso. Si un proyecto no tiene siguiente paso, escribe uno. Si está terminado, muévelo al archivo; si está atascado, decide si lo empujas o lo dejas ir.

## Mira lo que cuidas
Echa un vistazo a tus áreas: la salud, el dinero, la casa, las personas y el trabajo de los que eres responsable. ¿Hay algo descuidado? Una mirada rápida ahora evita una sorpresa después y puede descubrir un proyecto nuevo.

## Elige lo que sigue
Por último, elige las dos o tres cosas que más importan la semana que viene. Escríbelas donde las verás el lunes por la mañana. El resto puede esperar; la revisión ya se aseguró de que nada se pierda.

> La pantalla de revisión semanal te guía por estos cuatro pasos y muestra lo que llegó desde tu última revisión.
)md")}}}},

        {QStringLiteral("layered-summary"),
         {{Language::english,
           {QStringLiteral("Layered summary"),
            QStringLiteral("Highlight in layers, so future you finds the point in seconds."),
            QStringLiteral(R"md(You save a note today, but you will read it months from now, in a hurry. Layered summary prepares notes for that moment: each time you come back to a note, you add one more layer of emphasis, so the point stands out a little more every time.

## Layer one: the note
Start with the note as you saved it: the article, the passage, the meeting notes. Keep only the parts that caught your attention and leave out the rest. This first layer is still long, and that is fine.

## Layer two: bold
The next time you open the note, bold the sentences that matter most. Be strict: if everything is bold, nothing stands out. Skimming the bold parts alone should tell you what the note is about.

## Layer three: your own words
On a later visit, write a short summary at the top in your own words: two or three sentences that say what the note means to you. This is the layer future you will read first.

## Do it only when needed
Do not summarise every note the day you save it. Add a layer only when you come back to a note for a reason. Notes you never revisit never needed the work, and the ones you use often get sharper by themselves.

> To bold a sentence, wrap it in two asterisks, or choose Bold from the slash menu.
)md")}},
          {Language::portuguese,
           {QStringLiteral("Resumo em camadas"),
            QStringLiteral("Destaque em camadas, para o você do futuro achar o essencial em segundos."),
            QStringLiteral(R"md(Você guarda uma nota hoje, mas vai lê-la daqui a meses, com pressa. O resumo em camadas prepara as notas para esse momento: cada vez que você volta a uma nota, acrescenta mais uma camada de destaque, e o essencial aparece um pouco mais a cada vez.

## Camada um: a nota
Comece pela nota como você a guardou: o artigo, o trecho, as anotações da reunião. Fique só com as partes que chamaram sua atenção e deixe o resto de fora. Esta primeira camada ainda é longa, e tudo bem.

## Camada dois: negrito
Na próxima vez que abrir a nota, ponha em negrito as frases que mais importam. Seja rigoroso: se tudo está em negrito, nada se destaca. Ler só as partes em negrito deve bastar para saber do que a nota trata.

## Camada três: suas próprias palavras
Numa visita posterior, escreva no topo um resumo curto com suas próprias palavras: duas ou três frases que dizem o que a nota significa para você. Esta é a camada que o você do futuro vai ler primeiro.

## Faça só quando precisar
Não resuma cada nota no dia em que a guardar. Acrescente uma camada só quando voltar a uma nota por algum motivo. As notas que você nunca revisita nunca precisaram desse trabalho, e as que você usa sempre ficam mais claras sozinhas.

> Para pôr uma frase em negrito, coloque-a entre dois asteriscos, ou escolha Negrito no menu de comandos que abre com /.
)md")}},
          {Language::spanish,
           {QStringLiteral("Resumen por capas"),
            QStringLiteral("Resalta por capas, para que tu yo del futuro encuentre lo esencial en segundos."),
            QStringLiteral(R"md(Guardas una nota hoy, pero la leerás dentro de meses, con prisa. El resumen por capas prepara las notas para ese momento: cada vez que vuelves a una nota, añades una capa más de énfasis, y lo esencial se ve un poco mejor cada vez.

## Capa uno: la nota
Empieza por la nota tal como la guardaste: el artículo, el pasaje, los apuntes de la reunión. Quédate solo con las partes que te llamaron la atención y deja fuera el resto. Esta primera capa todavía es larga, y no pasa nada.

## Capa dos: negrita
La próxima vez que abras la nota, pon en negrita las frases que más importan. Sé estricto: si todo está en negrita, nada destaca. Leer solo las partes en negrita debería bastar para saber de qué trata la nota.

## Capa tres: tus propias palabras
En una visita posterior, escribe arriba un resumen corto con tus propias palabras: dos o tres frases que digan lo que la nota significa para ti. Esta es la capa que tu yo del futuro leerá primero.

## Hazlo solo cuando haga falta
No resumas cada nota el día que la guardas. Añade una capa solo cuando vuelvas a una nota por algún motivo. Las notas que nunca vuelves a abrir nunca necesitaron ese trabajo, y las que usas a menudo se aclaran solas.

> Para poner una frase en negrita, rodéala con dos asteriscos, o elige Negrita en el menú de comandos que se abre con /.
)md")}}}},
    };
    // The list is built once, on the first call, and C++ guarantees that this happens once even
    // with several threads calling. Callers get a reference to that single constant list, valid
    // for the rest of the program, so walking it copies nothing.
    return library;
}

} // namespace zelk::Guide::Library
