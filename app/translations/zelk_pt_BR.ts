<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en">
<context>
    <name>Catalog</name>
    <message>
        <source>Same as system</source>
        <translation>Igual ao sistema</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Escuro</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Heading 1</source>
        <translation>Título 1</translation>
    </message>
    <message>
        <source>Heading 2</source>
        <translation>Título 2</translation>
    </message>
    <message>
        <source>Heading 3</source>
        <translation>Título 3</translation>
    </message>
    <message>
        <source>Bulleted list</source>
        <translation>Lista com marcadores</translation>
    </message>
    <message>
        <source>Numbered list</source>
        <translation>Lista numerada</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>Citação</translation>
    </message>
    <message>
        <source>Callout</source>
        <translation>Destaque</translation>
    </message>
    <message>
        <source>Code block</source>
        <translation>Bloco de código</translation>
    </message>
    <message>
        <source>Note list</source>
        <translation>Lista de notas</translation>
    </message>
    <message>
        <source>Mermaid diagram</source>
        <translation>Diagrama Mermaid</translation>
    </message>
    <message>
        <source>Diagram</source>
        <translation>Diagrama</translation>
    </message>
    <message>
        <source>Divider</source>
        <translation>Divisor</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Negrito</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Itálico</translation>
    </message>
    <message>
        <source>Link a note</source>
        <translation>Vincular uma nota</translation>
    </message>
    <message>
        <source>Add a tag</source>
        <translation>Adicionar uma tag</translation>
    </message>
    <message>
        <source>Today&apos;s date</source>
        <translation>Data de hoje</translation>
    </message>
    <message>
        <source>Formats</source>
        <translation>Formatos</translation>
    </message>
    <message>
        <source>Embed a diagram</source>
        <translation>Incorporar um diagrama</translation>
    </message>
    <message>
        <source>Create tag “%@”</source>
        <translation>Criar tag “%@”</translation>
    </message>
    <message>
        <source>Create page “%@”</source>
        <translation>Criar página “%@”</translation>
    </message>
    <message>
        <source>@ Link</source>
        <translation>@ Vincular</translation>
    </message>
    <message>
        <source># Tag</source>
        <translation># Tag</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Escrever</translation>
    </message>
    <message>
        <source>Markdown</source>
        <translation>Markdown</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ontem</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Caixa de entrada</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projetos</translation>
    </message>
    <message>
        <source>Areas</source>
        <translation>Áreas</translation>
    </message>
    <message>
        <source>Resources</source>
        <translation>Recursos</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Fontes</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Arquivo</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Outros</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Busca</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Visão geral</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Weekly Review</source>
        <translation>Revisão semanal</translation>
    </message>
    <message>
        <source>Planner</source>
        <translation>Planejador</translation>
    </message>
    <message>
        <source>Meetings</source>
        <translation>Reuniões</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Diagrams</source>
        <translation>Diagramas</translation>
    </message>
    <message>
        <source>Guides</source>
        <translation>Guias</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Mapa</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>AI &amp; MCP</source>
        <translation>IA e MCP</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Sincronizar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Proposals</source>
        <translation>Propostas</translation>
    </message>
    <message>
        <source>Organization</source>
        <translation>Organização</translation>
    </message>
    <message>
        <source>Context health</source>
        <translation>Saúde do contexto</translation>
    </message>
    <message>
        <source>Marketplace</source>
        <translation>Loja</translation>
    </message>
    <message>
        <source>What it&apos;s for</source>
        <translation>Para que serve</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Skills</source>
        <translation>Habilidades</translation>
    </message>
    <message>
        <source>Note templates</source>
        <translation>Modelos de nota</translation>
    </message>
    <message>
        <source>Themes</source>
        <translation>Temas</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Categorias</translation>
    </message>
    <message>
        <source>Organize</source>
        <translation>Organizar</translation>
    </message>
    <message>
        <source>Writing</source>
        <translation>Escrita</translation>
    </message>
    <message>
        <source>Research</source>
        <translation>Pesquisa</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Instalado</translation>
    </message>
    <message>
        <source>New skill</source>
        <translation>Nova habilidade</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Cartões</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>In use</source>
        <translation>Em uso</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Usar</translation>
    </message>
    <message>
        <source>See what it says</source>
        <translation>Ver o que diz</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Nothing matches these filters</source>
        <translation>Nada corresponde a estes filtros</translation>
    </message>
    <message>
        <source>New note</source>
        <translation>Nova nota</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Algo deu errado</translation>
    </message>
    <message>
        <source>Zelk is up to date.</source>
        <translation>O Zelk está atualizado.</translation>
    </message>
    <message>
        <source>Zelk %1 is available at %2.</source>
        <translation>O Zelk %1 está disponível em %2.</translation>
    </message>
    <message>
        <source>The update feed must use a secure (https) address.</source>
        <translation>O feed de atualizações precisa usar um endereço seguro (https).</translation>
    </message>
    <message>
        <source>Could not check for updates: %1</source>
        <translation>Não foi possível procurar atualizações: %1</translation>
    </message>
    <message>
        <source>The update signing key of this build is not valid.</source>
        <translation>A chave de assinatura de atualizações desta versão não é válida.</translation>
    </message>
    <message>
        <source>The update feed's signature is not valid.</source>
        <translation>A assinatura do feed de atualizações não é válida.</translation>
    </message>
    <message>
        <source>The update feed could not be read.</source>
        <translation>Não foi possível ler o feed de atualizações.</translation>
    </message>
    <message>
        <source>Weekly review </source>
        <translation>Revisão semanal </translation>
    </message>
    <message>
        <source>Review done</source>
        <translation>Revisão concluída</translation>
    </message>
    <message>
        <source>Rename or merge #</source>
        <translation>Renomear ou mesclar #</translation>
    </message>
    <message>
        <source>Every note changes. If the new tag already exists, the two become one.</source>
        <translation>Todas as notas mudam. Se a nova tag já existir, as duas viram uma só.</translation>
    </message>
    <message>
        <source>New tag</source>
        <translation>Nova tag</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renomear</translation>
    </message>
    <message numerus="yes">
        <source>%n notes changed</source>
        <translation>
            <numerusform>%n nota alterada</numerusform>
            <numerusform>%n notas alteradas</numerusform>
        </translation>
    </message>
    <message>
        <source>Moved to %@</source>
        <translation>Movida para %@</translation>
    </message>
    <message>
        <source>Connect Claude or Codex in AI &amp; MCP first, then try again.</source>
        <translation>Conecte o Claude ou o Codex em IA e MCP primeiro e tente de novo.</translation>
    </message>
    <message>
        <source>No answer came back.</source>
        <translation>Nenhuma resposta voltou.</translation>
    </message>
    <message>
        <source>Saved as </source>
        <translation>Salvo como </translation>
    </message>
    <message>
        <source>The file couldn’t be saved.</source>
        <translation>Não foi possível salvar o arquivo.</translation>
    </message>
    <message>
        <source>Icon for %1</source>
        <translation>Ícone de %1</translation>
    </message>
    <message>
        <source>No icon</source>
        <translation>Sem ícone</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation>#%1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Show more (%1)</source>
        <translation>Mostrar mais (%1)</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Vermelho</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>Âmbar</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Roxo</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Lembrete</translation>
    </message>
    <message>
        <source>Type a time like 14:30. It rings on the task's due day.</source>
        <translation>Digite um horário como 14:30. Ele toca no dia de vencimento da tarefa.</translation>
    </message>
    <message>
        <source>Type the time as HH:MM, like 14:30.</source>
        <translation>Digite o horário como HH:MM, por exemplo 14:30.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Horário</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>Search notes</source>
        <translation>Buscar notas</translation>
    </message>
    <message>
        <source>Vault root</source>
        <translation>Raiz do cofre</translation>
    </message>
    <message>
        <source>Welcome to Zelk</source>
        <translation>Boas-vindas ao Zelk</translation>
    </message>
    <message>
        <source>Zelk keeps your notes as Markdown files in a folder of your own. Choose a folder to start, or start Zelk with one: zelk ~/Notes</source>
        <translation>O Zelk guarda suas notas como arquivos Markdown em uma pasta sua. Escolha uma pasta para começar, ou abra o Zelk com uma: zelk ~/Notas</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>Abrir pasta…</translation>
    </message>
    <message numerus="yes">
        <source>%n results</source>
        <translation>
            <numerusform>%n resultado</numerusform>
            <numerusform>%n resultados</numerusform>
        </translation>
    </message>
    <message>
        <source>For “%@”</source>
        <translation>Para “%@”</translation>
    </message>
    <message>
        <source>%lld</source>
        <translation>%lld</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Diminuir zoom</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Aumentar zoom</translation>
    </message>
    <message>
        <source>Fit to screen</source>
        <translation>Ajustar à tela</translation>
    </message>
    <message>
        <source>%lld%</source>
        <translation>%lld%</translation>
    </message>
    <message numerus="yes">
        <source>%n subjects</source>
        <translation>
            <numerusform>%n assunto</numerusform>
            <numerusform>%n assuntos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n connections</source>
        <translation>
            <numerusform>%n conexão</numerusform>
            <numerusform>%n conexões</numerusform>
        </translation>
    </message>
    <message>
        <source>Select a subject to see what it connects to. Drag to move around, and pinch or use the buttons to zoom.</source>
        <translation>Selecione um assunto para ver com o que ele se conecta. Arraste para se mover e use o gesto de pinça ou os botões para o zoom.</translation>
    </message>
    <message numerus="yes">
        <source>%@, %n notes</source>
        <translation>
            <numerusform>%@, %n nota</numerusform>
            <numerusform>%@, %n notas</numerusform>
        </translation>
    </message>
    <message>
        <source>Connected to</source>
        <translation>Conectado a</translation>
    </message>
    <message>
        <source>Nothing links here yet</source>
        <translation>Nada aponta para cá ainda</translation>
    </message>
    <message>
        <source>Open %@</source>
        <translation>Abrir %@</translation>
    </message>
    <message>
        <source>Your map grows as projects, areas and topics link up</source>
        <translation>Seu mapa cresce à medida que projetos, áreas e temas se conectam</translation>
    </message>
    <message numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n nota</numerusform>
            <numerusform>%n notas</numerusform>
        </translation>
    </message>
    <message>
        <source>Saved in the last 15 days</source>
        <translation>Salvas nos últimos 15 dias</translation>
    </message>
    <message>
        <source>Nothing saved yet. New notes will show up here.</source>
        <translation>Nada salvo ainda. As notas novas vão aparecer aqui.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Pastas</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Recentes</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mais</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Eu</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Outros</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>Transcrição</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Resumo</translation>
    </message>
    <message>
        <source>Email from </source>
        <translation>E-mail de </translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Open email</source>
        <translation>Abrir e-mail</translation>
    </message>
    <message>
        <source>There is no default calendar.</source>
        <translation>Não há um calendário padrão.</translation>
    </message>
    <message>
        <source>The calendar %1 does not answer.</source>
        <translation>O calendário %1 não responde.</translation>
    </message>
    <message>
        <source>Attachment</source>
        <translation>Anexo</translation>
    </message>
    <message>
        <source>The mail server refused: %1</source>
        <translation>O servidor de e-mail recusou: %1</translation>
    </message>
    <message>
        <source>Zelk couldn't reach the mail server.</source>
        <translation>O Zelk não conseguiu acessar o servidor de e-mail.</translation>
    </message>
    <message>
        <source>The mail server closed the connection.</source>
        <translation>O servidor de e-mail encerrou a conexão.</translation>
    </message>
    <message>
        <source>The mail server took too long to answer.</source>
        <translation>O servidor de e-mail demorou demais para responder.</translation>
    </message>
    <message>
        <source>The address or password wasn't accepted. Check that it's an app password, not your main one.</source>
        <translation>O endereço ou a senha não foi aceito. Confira se é uma senha de app, não a sua senha principal.</translation>
    </message>
    <message>
        <source>Zelk only sends passwords over an encrypted connection.</source>
        <translation>O Zelk só envia senhas por uma conexão criptografada.</translation>
    </message>
    <message>
        <source>This account's password is missing. Connect it again.</source>
        <translation>A senha desta conta está faltando. Conecte-a novamente.</translation>
    </message>
    <message>
        <source>This account has no folder for that.</source>
        <translation>Esta conta não tem uma pasta para isso.</translation>
    </message>
    <message>
        <source>Zelk needs the microphone. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>O Zelk precisa do microfone. Verifique as configurações de som.</translation>
    </message>
    <message>
        <source>Zelk needs Screen &amp; System Audio Recording to hear the call. Turn it on in System Settings, then open Zelk again.</source>
        <translation>O Zelk não consegue ouvir o som da chamada. Verifique as configurações de som.</translation>
    </message>
    <message>
        <source>This Mac can't transcribe that language.</source>
        <translation>Este computador não consegue transcrever esse idioma.</translation>
    </message>
    <message>
        <source>No display was found to capture.</source>
        <translation>Nenhuma tela foi encontrada para capturar.</translation>
    </message>
    <message>
        <source>Meeting</source>
        <translation>Reunião</translation>
    </message>
    <message>
        <source>Zelk stopped hearing the microphone.</source>
        <translation>O Zelk parou de ouvir o microfone.</translation>
    </message>
    <message>
        <source>Zelk stopped hearing the call.</source>
        <translation>O Zelk parou de ouvir a chamada.</translation>
    </message>
    <message>
        <source>An earlier meeting's transcript couldn't be saved yet. Zelk will try again.</source>
        <translation>A transcrição de uma reunião anterior ainda não pôde ser salva. O Zelk vai tentar de novo.</translation>
    </message>
    <message>
        <source>%1 isn't ready. Check the AI &amp; MCP screen.</source>
        <translation>%1 não está pronto. Verifique a tela IA e MCP.</translation>
    </message>
    <message>
        <source>Action items are waiting in Meetings.</source>
        <translation>Itens de ação aguardam em Reuniões.</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tarefas</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Amanhã</translation>
    </message>
    <message>
        <source>Edit task</source>
        <translation>Editar tarefa</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarefa</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Data de entrega</translation>
    </message>
    <message>
        <source>Remove task?</source>
        <translation>Remover tarefa?</translation>
    </message>
    <message>
        <source>This deletes the line “%1” from %2. The Trash won't have it.</source>
        <translation>Isto apaga a linha “%1” de %2. Ela não vai para a Lixeira.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>To do</source>
        <translation>A fazer</translation>
    </message>
    <message>
        <source>Doing</source>
        <translation>Fazendo</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Feito</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baixa</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhuma</translation>
    </message>
    <message>
        <source>Has a description</source>
        <translation>Tem uma descrição</translation>
    </message>
    <message>
        <source>Open description</source>
        <translation>Abrir descrição</translation>
    </message>
    <message>
        <source>Open source note</source>
        <translation>Abrir nota de origem</translation>
    </message>
    <message>
        <source>Add description</source>
        <translation>Adicionar descrição</translation>
    </message>
    <message>
        <source>Open note</source>
        <translation>Abrir nota</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Next week</source>
        <translation>Próxima semana</translation>
    </message>
    <message>
        <source>Pick a date</source>
        <translation>Escolher uma data</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sem data</translation>
    </message>
    <message>
        <source>9:00</source>
        <translation>9:00</translation>
    </message>
    <message>
        <source>14:00</source>
        <translation>14:00</translation>
    </message>
    <message>
        <source>Pick a time</source>
        <translation>Escolher um horário</translation>
    </message>
    <message>
        <source>No reminder</source>
        <translation>Sem lembrete</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duração</translation>
    </message>
    <message>
        <source>Remove time</source>
        <translation>Remover horário</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Prioridade</translation>
    </message>
    <message>
        <source>Remove task</source>
        <translation>Remover tarefa</translation>
    </message>
    <message>
        <source>Areas you haven't touched in 30 days</source>
        <translation>Áreas que você não toca há 30 dias</translation>
    </message>
    <message>
        <source>%@, about 20 minutes</source>
        <translation>%@, cerca de 20 minutos</translation>
    </message>
    <message>
        <source>%@, and %@.</source>
        <translation>%@, e %@.</translation>
    </message>
    <message>
        <source>%lld min read</source>
        <translation>%lld min de leitura</translation>
    </message>
    <message numerus="yes">
        <source>%n notes are waiting</source>
        <translation>
            <numerusform>%n nota está esperando</numerusform>
            <numerusform>%n notas estão esperando</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n projects have gone quiet</source>
        <translation>
            <numerusform>%n projeto ficou parado</numerusform>
            <numerusform>%n projetos ficaram parados</numerusform>
        </translation>
    </message>
    <message>
        <source>%lld to sort</source>
        <translation>%lld para organizar</translation>
    </message>
    <message>
        <source>AI models</source>
        <translation>Modelos de IA</translation>
    </message>
    <message>
        <source>AI use</source>
        <translation>Uso de IA</translation>
    </message>
    <message>
        <source>Account default (%@)</source>
        <translation>Padrão da conta (%@)</translation>
    </message>
    <message>
        <source>Account default</source>
        <translation>Padrão da conta</translation>
    </message>
    <message>
        <source>All areas are recent.</source>
        <translation>Todas as áreas estão em dia.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Aparência</translation>
    </message>
    <message>
        <source>Apple speech recognition, on this Mac. Nothing leaves it.</source>
        <translation>Reconhecimento de fala no próprio aparelho, neste computador. Nada sai dele.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Captura</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Alterar</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Procurar atualizações</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Connections</source>
        <translation>Conexões</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Fetch titles of pasted links</source>
        <translation>Buscar títulos de links colados</translation>
    </message>
    <message>
        <source>Follows macOS</source>
        <translation>Segue o sistema</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>Good afternoon</source>
        <translation>Boa tarde</translation>
    </message>
    <message>
        <source>Good evening</source>
        <translation>Boa noite</translation>
    </message>
    <message>
        <source>Good morning</source>
        <translation>Bom dia</translation>
    </message>
    <message>
        <source>Help during the call and the summary</source>
        <translation>Ajuda durante a chamada e o resumo</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Learn the method</source>
        <translation>Aprenda o método</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Gerenciar</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Bandeja do sistema</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Nova nota</translation>
    </message>
    <message>
        <source>Next review</source>
        <translation>Próxima revisão</translation>
    </message>
    <message>
        <source>Next steps and replies</source>
        <translation>Próximos passos e respostas</translation>
    </message>
    <message>
        <source>No notes yet</source>
        <translation>Nenhuma nota ainda</translation>
    </message>
    <message>
        <source>No notes yet.</source>
        <translation>Nenhuma nota ainda.</translation>
    </message>
    <message>
        <source>Not a vault</source>
        <translation>Não é um cofre</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Não conectado</translation>
    </message>
    <message>
        <source>%1 is turned off. You can turn it on in Settings.</source>
        <translation>%1 está desativado. Você pode ativá-lo nos Ajustes.</translation>
    </message>
    <message>
        <source>%1 isn't installed on this Mac.</source>
        <translation>%1 não está instalado neste computador.</translation>
    </message>
    <message>
        <source>%1 isn't signed in. Run `%2` in Terminal, then come back.</source>
        <translation>%1 não está conectado. Execute `%2` em um terminal e depois volte.</translation>
    </message>
    <message>
        <source>Added to “%1”</source>
        <translation>Adicionou a “%1”</translation>
    </message>
    <message>
        <source>Ask about your notes</source>
        <translation>Pergunte sobre suas notas</translation>
    </message>
    <message>
        <source>Ask your notes</source>
        <translation>Pergunte às suas notas</translation>
    </message>
    <message>
        <source>Change what it can do</source>
        <translation>Mudar o que ele pode fazer</translation>
    </message>
    <message>
        <source>Chats</source>
        <translation>Conversas</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Created “%1”</source>
        <translation>Criou “%1”</translation>
    </message>
    <message>
        <source>Delete chat</source>
        <translation>Apagar conversa</translation>
    </message>
    <message>
        <source>Delete this chat?</source>
        <translation>Apagar esta conversa?</translation>
    </message>
    <message>
        <source>Filed “%1”</source>
        <translation>Arquivou “%1”</translation>
    </message>
    <message>
        <source>It's removed from Zelk for good. Your notes aren't touched.</source>
        <translation>Ela sai do Zelk de vez. Suas notas não são alteradas.</translation>
    </message>
    <message>
        <source>Looked through the vault</source>
        <translation>Consultou o cofre</translation>
    </message>
    <message>
        <source>New chat</source>
        <translation>Nova conversa</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>Não instalado</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Sem sessão iniciada</translation>
    </message>
    <message>
        <source>Nothing has gone quiet.</source>
        <translation>Nada ficou parado.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desligado</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ligado</translation>
    </message>
    <message>
        <source>Open Zelk to set up your vault first</source>
        <translation>Abra o Zelk para configurar seu cofre primeiro</translation>
    </message>
    <message>
        <source>Open Zelk</source>
        <translation>Abrir o Zelk</translation>
    </message>
    <message>
        <source>Quick capture</source>
        <translation>Captura rápida</translation>
    </message>
    <message numerus="yes">
        <source>Quiet for %n days</source>
        <translation>
            <numerusform>Parado há %n dia</numerusform>
            <numerusform>Parado há %n dias</numerusform>
        </translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Reading, search, notes and filing</source>
        <translation>Leitura, busca, notas e arquivamento</translation>
    </message>
    <message>
        <source>Recent notes</source>
        <translation>Notas recentes</translation>
    </message>
    <message>
        <source>Same as the chat (%@)</source>
        <translation>Igual ao chat (%@)</translation>
    </message>
    <message>
        <source>Saved to Inbox as Markdown</source>
        <translation>Salva na Caixa de entrada em Markdown</translation>
    </message>
    <message>
        <source>Send to Inbox</source>
        <translation>Enviar para a Caixa de entrada</translation>
    </message>
    <message>
        <source>Short lessons with something to try. Zelk handles the upkeep; these explain why it works.</source>
        <translation>Lições curtas com algo para experimentar. O Zelk cuida da manutenção; elas explicam por que funciona.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Stalled projects</source>
        <translation>Projetos parados</translation>
    </message>
    <message>
        <source>Start here</source>
        <translation>Comece aqui</translation>
    </message>
    <message>
        <source>Start screen</source>
        <translation>Tela inicial</translation>
    </message>
    <message>
        <source>Start triage</source>
        <translation>Começar a triagem</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Domingo</translation>
    </message>
    <message>
        <source>Transcription</source>
        <translation>Transcrição</translation>
    </message>
    <message>
        <source>Note title</source>
        <translation>Título da nota</translation>
    </message>
    <message>
        <source>Read “%1”</source>
        <translation>Leu “%1”</translation>
    </message>
    <message>
        <source>Save as note</source>
        <translation>Salvar como nota</translation>
    </message>
    <message>
        <source>Save to %1</source>
        <translation>Salvar em %1</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Salvo em %1</translation>
    </message>
    <message>
        <source>Searched “%1”</source>
        <translation>Buscou “%1”</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>Stopped before answering.</source>
        <translation>Parou antes de responder.</translation>
    </message>
    <message>
        <source>Summarize “%1”</source>
        <translation>Resuma “%1”</translation>
    </message>
    <message>
        <source>Thinking…</source>
        <translation>Pensando…</translation>
    </message>
    <message>
        <source>This note wasn't found in the vault.</source>
        <translation>Esta nota não foi encontrada no cofre.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Tentar de novo</translation>
    </message>
    <message>
        <source>Turned off</source>
        <translation>Desativado</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Atualizações</translation>
    </message>
    <message>
        <source>Vault found</source>
        <translation>Cofre encontrado</translation>
    </message>
    <message>
        <source>Vault</source>
        <translation>Cofre</translation>
    </message>
    <message>
        <source>Weekly review</source>
        <translation>Revisão semanal</translation>
    </message>
    <message>
        <source>What the AI can do</source>
        <translation>O que a IA pode fazer</translation>
    </message>
    <message>
        <source>Zelk opens the page to read its title.</source>
        <translation>O Zelk abre a página para ler o título.</translation>
    </message>
    <message>
        <source>Zelk</source>
        <translation>Zelk</translation>
    </message>
    <message>
        <source>default</source>
        <translation>padrão</translation>
    </message>
    <message>
        <source>Use my skill “%1”: read it with read_skill and follow it.</source>
        <translation>Use minha habilidade “%1”: leia-a com read_skill e siga-a.</translation>
    </message>
    <message>
        <source>Uses the %1 account on this Mac. What you ask and the notes it reads go to %2.</source>
        <translation>Usa a conta do %1 neste computador. O que você pergunta e as notas que ele lê vão para a %2.</translation>
    </message>
    <message>
        <source>What did I work on this week?</source>
        <translation>No que trabalhei esta semana?</translation>
    </message>
    <message>
        <source>What you ask stays here, so you can come back to it.</source>
        <translation>O que você pergunta fica aqui, para você voltar depois.</translation>
    </message>
    <message>
        <source>Which projects have gone quiet?</source>
        <translation>Quais projetos ficaram parados?</translation>
    </message>
    <message>
        <source>Where does this go?</source>
        <translation>Onde isso vai?</translation>
    </message>
    <message>
        <source>Pick the folder for each card.</source>
        <translation>Escolha a pasta de cada cartão.</translation>
    </message>
    <message>
        <source>All sorted</source>
        <translation>Tudo organizado</translation>
    </message>
    <message>
        <source>Almost. Think about when you&apos;d use it.</source>
        <translation>Quase. Pense em quando você usaria isso.</translation>
    </message>
    <message>
        <source>Catch the ideas</source>
        <translation>Capture as ideias</translation>
    </message>
    <message>
        <source>Click each thought before it floats away.</source>
        <translation>Clique em cada pensamento antes que ele escape.</translation>
    </message>
    <message>
        <source>All safe. Sorting can wait.</source>
        <translation>Tudo salvo. Organizar pode esperar.</translation>
    </message>
    <message>
        <source>Run a review</source>
        <translation>Faça uma revisão</translation>
    </message>
    <message>
        <source>Tick each part and watch the clock.</source>
        <translation>Marque cada parte e veja o relógio.</translation>
    </message>
    <message>
        <source>That&apos;s the whole review. See you next Sunday.</source>
        <translation>Essa é a revisão inteira. Até domingo que vem.</translation>
    </message>
    <message>
        <source>%lld min</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>Find what matters</source>
        <translation>Encontre o que importa</translation>
    </message>
    <message>
        <source>Click the two sentences worth bolding.</source>
        <translation>Clique nas duas frases que merecem negrito.</translation>
    </message>
    <message>
        <source>That&apos;s a detail. What would you want to find in a year?</source>
        <translation>Isso é um detalhe. O que você gostaria de encontrar daqui a um ano?</translation>
    </message>
    <message>
        <source>Now the note says it in one line.</source>
        <translation>Agora a nota diz tudo em uma linha.</translation>
    </message>
    <message>
        <source>Step %lld of %lld</source>
        <translation>Passo %lld de %lld</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>You got it</source>
        <translation>Você conseguiu</translation>
    </message>
    <message>
        <source>Try it in Zelk</source>
        <translation>Experimente no Zelk</translation>
    </message>
    <message>
        <source>Next: %@</source>
        <translation>Próximo: %@</translation>
    </message>
    <message>
        <source>All guides</source>
        <translation>Todos os guias</translation>
    </message>
    <message>
        <source>Call link</source>
        <translation>Link da chamada</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Dia</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Semana</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mês</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Kanban</source>
        <translation>Kanban</translation>
    </message>
    <message numerus="yes">
        <source>%n open tasks</source>
        <translation>
            <numerusform>%n tarefa aberta</numerusform>
            <numerusform>%n tarefas abertas</numerusform>
        </translation>
    </message>
    <message>
        <source>All projects</source>
        <translation>Todos os projetos</translation>
    </message>
    <message>
        <source>Add a task to the selected day</source>
        <translation>Adicione uma tarefa ao dia escolhido</translation>
    </message>
    <message>
        <source>Add a task. Tags like #due/2026-11-05 work too.</source>
        <translation>Adicione uma tarefa. Tags como #due/2026-11-05 também funcionam.</translation>
    </message>
    <message>
        <source>No tasks yet. Add one above, or type - [ ] in any note.</source>
        <translation>Nenhuma tarefa ainda. Adicione uma acima ou digite - [ ] em qualquer nota.</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Atrasadas</translation>
    </message>
    <message>
        <source>Upcoming</source>
        <translation>Próximas</translation>
    </message>
    <message>
        <source>Nothing due this day</source>
        <translation>Nada vence neste dia</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mês anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Próximo mês</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Horas</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>Edited</source>
        <translation>Editada</translation>
    </message>
    <message>
        <source>Nothing found</source>
        <translation>Nada encontrado</translation>
    </message>
    <message>
        <source>Select (V)</source>
        <translation>Selecionar (V)</translation>
    </message>
    <message>
        <source>Rectangle (R)</source>
        <translation>Retângulo (R)</translation>
    </message>
    <message>
        <source>Ellipse (O)</source>
        <translation>Elipse (O)</translation>
    </message>
    <message>
        <source>Diamond (D)</source>
        <translation>Losango (D)</translation>
    </message>
    <message>
        <source>Sticky note (S)</source>
        <translation>Nota adesiva (S)</translation>
    </message>
    <message>
        <source>Text (T)</source>
        <translation>Texto (T)</translation>
    </message>
    <message>
        <source>Pen (P)</source>
        <translation>Caneta (P)</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Rótulo</translation>
    </message>
    <message>
        <source>Curved or straight</source>
        <translation>Curva ou reta</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Seta</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>Drag to connect</source>
        <translation>Arraste para conectar</translation>
    </message>
    <message>
        <source>other version</source>
        <translation>outra versão</translation>
    </message>
    <message>
        <source>This diagram changed outside Zelk. Both versions were kept.</source>
        <translation>Este diagrama mudou fora do Zelk. As duas versões foram mantidas.</translation>
    </message>
    <message>
        <source>Your changes were kept in “%@”.</source>
        <translation>Suas alterações foram mantidas em “%@”.</translation>
    </message>
    <message>
        <source>This file isn&apos;t a diagram Zelk can read, so it was left as it is.</source>
        <translation>Este arquivo não é um diagrama que o Zelk consiga ler, então ficou como estava.</translation>
    </message>
    <message>
        <source>Flows and maps saved as .canvas files, which also open in Obsidian.</source>
        <translation>Fluxos e mapas salvos como arquivos .canvas, que também abrem no Obsidian.</translation>
    </message>
    <message>
        <source>New diagram</source>
        <translation>Novo diagrama</translation>
    </message>
    <message>
        <source>No diagrams yet</source>
        <translation>Nenhum diagrama ainda</translation>
    </message>
    <message>
        <source>Remove diagram</source>
        <translation>Remover diagrama</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Criar</translation>
    </message>
    <message>
        <source>Rename “%@”</source>
        <translation>Renomear “%@”</translation>
    </message>
    <message>
        <source>Remove diagram?</source>
        <translation>Remover diagrama?</translation>
    </message>
    <message>
        <source>“%@” goes to the Trash, so you can still get it back.</source>
        <translation>“%@” vai para a Lixeira, então você ainda pode recuperá-lo.</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Mover para a Lixeira</translation>
    </message>
    <message numerus="yes">
        <source>%n waiting on you</source>
        <translation>
            <numerusform>%n aguardando você</numerusform>
            <numerusform>%n aguardando você</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n suggestions</source>
        <translation>
            <numerusform>%n sugestão</numerusform>
            <numerusform>%n sugestões</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tasks to do</source>
        <translation>
            <numerusform>%n tarefa a fazer</numerusform>
            <numerusform>%n tarefas a fazer</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n overdue</source>
        <translation>
            <numerusform>%n atrasada</numerusform>
            <numerusform>%n atrasadas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n meetings</source>
        <translation>
            <numerusform>%n reunião</numerusform>
            <numerusform>%n reuniões</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing planned</source>
        <translation>Nada planejado</translation>
    </message>
    <message>
        <source>in %1 min</source>
        <translation>em %1 min</translation>
    </message>
    <message>
        <source>in %1 h %2 min</source>
        <translation>em %1 h %2 min</translation>
    </message>
    <message>
        <source>in %1 h</source>
        <translation>em %1 h</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1min</translation>
    </message>
    <message>
        <source>%1h</source>
        <translation>%1h</translation>
    </message>
    <message>
        <source>%1d</source>
        <translation>%1d</translation>
    </message>
    <message numerus="yes">
        <source>%n days late</source>
        <translation>
            <numerusform>%n dia de atraso</numerusform>
            <numerusform>%n dias de atraso</numerusform>
        </translation>
    </message>
    <message>
        <source>Transcript saved</source>
        <translation>Transcrição salva</translation>
    </message>
    <message>
        <source>Summary ready</source>
        <translation>Resumo pronto</translation>
    </message>
    <message>
        <source>Happening now</source>
        <translation>Acontecendo agora</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Mostrar menos</translation>
    </message>
    <message>
        <source>Show %1 more</source>
        <translation>Mostrar mais %1</translation>
    </message>
    <message>
        <source>Your tasks</source>
        <translation>Suas tarefas</translation>
    </message>
    <message>
        <source>Open Tasks</source>
        <translation>Abrir Tarefas</translation>
    </message>
    <message>
        <source>Add a task for today</source>
        <translation>Adicionar uma tarefa para hoje</translation>
    </message>
    <message>
        <source>Nothing due this week</source>
        <translation>Nada vence esta semana</translation>
    </message>
    <message>
        <source>Nothing due today</source>
        <translation>Nada vence hoje</translation>
    </message>
    <message>
        <source>%1, %2 – %3</source>
        <translation>%1, %2 – %3</translation>
    </message>
    <message>
        <source>With %1</source>
        <translation>Com %1</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Agora</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>See all</source>
        <translation>Ver tudo</translation>
    </message>
    <message>
        <source>See your appointments here too</source>
        <translation>Veja seus compromissos aqui também</translation>
    </message>
    <message>
        <source>No meetings this week</source>
        <translation>Nenhuma reunião esta semana</translation>
    </message>
    <message>
        <source>No meetings today</source>
        <translation>Nenhuma reunião hoje</translation>
    </message>
    <message>
        <source>Needs you</source>
        <translation>Precisa de você</translation>
    </message>
    <message>
        <source>Open Mail</source>
        <translation>Abrir E-mail</translation>
    </message>
    <message>
        <source>Add your email to see who is waiting on you</source>
        <translation>Adicione seu e-mail para ver quem está esperando por você</translation>
    </message>
    <message>
        <source>Add email</source>
        <translation>Adicionar e-mail</translation>
    </message>
    <message>
        <source>No one is waiting on you</source>
        <translation>Ninguém está esperando por você</translation>
    </message>
    <message>
        <source>No subject</source>
        <translation>Sem assunto</translation>
    </message>
    <message>
        <source>Flagged</source>
        <translation>Sinalizado</translation>
    </message>
    <message>
        <source>Suggested</source>
        <translation>Sugerido</translation>
    </message>
    <message>
        <source>Review all</source>
        <translation>Revisar tudo</translation>
    </message>
    <message>
        <source>Approve</source>
        <translation>Aprovar</translation>
    </message>
    <message>
        <source>Open Inbox</source>
        <translation>Abrir Caixa de entrada</translation>
    </message>
    <message>
        <source>Nothing to sort</source>
        <translation>Nada para organizar</translation>
    </message>
    <message>
        <source>Daily note</source>
        <translation>Nota diária</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>%1h %2m</source>
        <translation>%1h %2min</translation>
    </message>
    <message>
        <source>starts in %1 min</source>
        <translation>começa em %1 min</translation>
    </message>
    <message>
        <source>starts in %1 h</source>
        <translation>começa em %1 h</translation>
    </message>
    <message>
        <source>starts in %1 h %2 min</source>
        <translation>começa em %1 h %2 min</translation>
    </message>
    <message>
        <source>starts in %1 days</source>
        <translation>começa em %1 dias</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 e mais %2</translation>
    </message>
    <message>
        <source>Today, %1</source>
        <translation>Hoje, %1</translation>
    </message>
    <message>
        <source>Tomorrow, %1</source>
        <translation>Amanhã, %1</translation>
    </message>
    <message>
        <source>Yesterday, %1</source>
        <translation>Ontem, %1</translation>
    </message>
    <message>
        <source>Brief ready</source>
        <translation>Resumo prévio pronto</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>What's this meeting about?</source>
        <translation>Sobre o que é esta reunião?</translation>
    </message>
    <message>
        <source>Prepare a brief</source>
        <translation>Preparar um resumo prévio</translation>
    </message>
    <message>
        <source>Start transcribing</source>
        <translation>Começar a transcrever</translation>
    </message>
    <message>
        <source>New meeting</source>
        <translation>Nova reunião</translation>
    </message>
    <message>
        <source>Tell the people on the call that you're transcribing. Speech is turned into text on this Mac; it only goes to your AI when you ask, turn on Suggest, or end the meeting.</source>
        <translation>Avise as pessoas na chamada que você está transcrevendo. A fala vira texto neste computador; só vai para a sua IA quando você pede, ativa Sugerir ou encerra a reunião.</translation>
    </message>
    <message>
        <source>People</source>
        <translation>Pessoas</translation>
    </message>
    <message>
        <source>Brief for %1</source>
        <translation>Resumo prévio de %1</translation>
    </message>
    <message>
        <source>Brief before the meeting</source>
        <translation>Resumo antes da reunião</translation>
    </message>
    <message>
        <source>Prepare again</source>
        <translation>Preparar de novo</translation>
    </message>
    <message>
        <source>Prepared by your AI from your notes, tasks and email</source>
        <translation>Preparado pela sua IA a partir das suas notas, tarefas e e-mails</translation>
    </message>
    <message>
        <source>Reading your notes and email about this meeting…</source>
        <translation>Lendo suas notas e e-mails sobre esta reunião…</translation>
    </message>
    <message>
        <source>Your AI reads what your notes, tasks and email say about this meeting, and tells you what they want, what you owe and what to ask.</source>
        <translation>Sua IA lê o que suas notas, tarefas e e-mails dizem sobre esta reunião e conta o que querem de você, o que você deve e o que perguntar.</translation>
    </message>
    <message>
        <source>Prepare brief</source>
        <translation>Preparar resumo prévio</translation>
    </message>
    <message>
        <source>Left from %@</source>
        <translation>Deixada em %@</translation>
    </message>
    <message numerus="yes">
        <source>%n people</source>
        <translation>
            <numerusform>%n pessoa</numerusform>
            <numerusform>%n pessoas</numerusform>
        </translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Entrar</translation>
    </message>
    <message>
        <source>New task</source>
        <translation>Nova tarefa</translation>
    </message>
    <message>
        <source>Backlog</source>
        <translation>Pendências</translation>
    </message>
    <message>
        <source>Add to backlog</source>
        <translation>Adicionar às pendências</translation>
    </message>
    <message>
        <source>Tasks without a day land here, along with what wasn't finished.</source>
        <translation>Tarefas sem dia vêm para cá, junto com o que não foi concluído.</translation>
    </message>
    <message>
        <source>Hide Saturdays and Sundays</source>
        <translation>Ocultar sábados e domingos</translation>
    </message>
    <message>
        <source>Work hours per day: %lld</source>
        <translation>Horas de trabalho por dia: %lld</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Dia anterior</translation>
    </message>
    <message>
        <source>Previous week</source>
        <translation>Semana anterior</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Próximo dia</translation>
    </message>
    <message>
        <source>Planner settings</source>
        <translation>Ajustes do planejador</translation>
    </message>
    <message>
        <source>See your appointments here, and drag tasks to set their time.</source>
        <translation>Veja seus compromissos aqui e arraste tarefas para definir o horário.</translation>
    </message>
    <message>
        <source>Connect your calendar</source>
        <translation>Conectar seu calendário</translation>
    </message>
    <message>
        <source>Allow calendar access for Zelk in System Settings.</source>
        <translation>Nenhum serviço de calendário respondeu. O Zelk usa o Evolution Data Server; adicione contas de calendário nos ajustes do sistema.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Abrir ajustes do sistema</translation>
    </message>
    <message>
        <source>Read access</source>
        <translation>Acesso de leitura</translation>
    </message>
    <message>
        <source>Write access</source>
        <translation>Acesso de escrita</translation>
    </message>
    <message>
        <source>Read notes</source>
        <translation>Ler notas</translation>
    </message>
    <message>
        <source>Search the vault</source>
        <translation>Pesquisar no cofre</translation>
    </message>
    <message>
        <source>Create notes</source>
        <translation>Criar notas</translation>
    </message>
    <message>
        <source>Create projects, areas and topics</source>
        <translation>Criar projetos, áreas e tópicos</translation>
    </message>
    <message>
        <source>Add to existing notes</source>
        <translation>Acrescentar a notas existentes</translation>
    </message>
    <message>
        <source>Move notes</source>
        <translation>Mover notas</translation>
    </message>
    <message>
        <source>Edit and rename notes</source>
        <translation>Editar e renomear notas</translation>
    </message>
    <message>
        <source>Manage tasks</source>
        <translation>Gerenciar tarefas</translation>
    </message>
    <message>
        <source>Create and edit diagrams</source>
        <translation>Criar e editar diagramas</translation>
    </message>
    <message>
        <source>Rename and move folders</source>
        <translation>Renomear e mover pastas</translation>
    </message>
    <message>
        <source>Sync the vault</source>
        <translation>Sincronizar o cofre</translation>
    </message>
    <message>
        <source>Sends your vault to its repository</source>
        <translation>Envia seu cofre para o repositório dele</translation>
    </message>
    <message>
        <source>Read email</source>
        <translation>Ler e-mails</translation>
    </message>
    <message>
        <source>Read access to your stored mail</source>
        <translation>Acesso de leitura aos e-mails guardados</translation>
    </message>
    <message>
        <source>Write email drafts</source>
        <translation>Escrever rascunhos de e-mail</translation>
    </message>
    <message>
        <source>Only you can send them</source>
        <translation>Só você pode enviá-los</translation>
    </message>
    <message>
        <source>Organize email</source>
        <translation>Organizar e-mails</translation>
    </message>
    <message>
        <source>Mark, archive and delete</source>
        <translation>Marcar, arquivar e apagar</translation>
    </message>
    <message>
        <source>Zelk moved. Reconnect so Claude can find it.</source>
        <translation>O Zelk mudou de lugar. Reconecte para o Claude encontrá-lo.</translation>
    </message>
    <message>
        <source>Claude Desktop and Claude Code can use your vault.</source>
        <translation>O Claude Desktop e o Claude Code podem usar seu cofre.</translation>
    </message>
    <message>
        <source>Claude Code can use your vault.</source>
        <translation>O Claude Code pode usar seu cofre.</translation>
    </message>
    <message>
        <source>Claude Desktop can use your vault.</source>
        <translation>O Claude Desktop pode usar seu cofre.</translation>
    </message>
    <message>
        <source>Zelk's MCP server gives Claude access to your vault. Installed in one click.</source>
        <translation>O servidor MCP do Zelk dá ao Claude acesso ao seu cofre. Instalado com um clique.</translation>
    </message>
    <message>
        <source>Connect to Claude</source>
        <translation>Conectar ao Claude</translation>
    </message>
    <message>
        <source>Needs reconnecting</source>
        <translation>Precisa reconectar</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconectar</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Connect another AI app</source>
        <translation>Conectar outro app de IA</translation>
    </message>
    <message>
        <source>In the app's MCP settings, add a STDIO server with these values. It needs to run on this Mac.</source>
        <translation>Nos ajustes de MCP do app, adicione um servidor STDIO com estes valores. Ele precisa rodar neste computador.</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>JSON</source>
        <translation>JSON</translation>
    </message>
    <message>
        <source>For apps that take a settings file</source>
        <translation>Para apps que usam um arquivo de ajustes</translation>
    </message>
    <message>
        <source>How much the AI asks first</source>
        <translation>Quanto a IA pergunta antes</translation>
    </message>
    <message>
        <source>Ask for everything</source>
        <translation>Perguntar tudo</translation>
    </message>
    <message>
        <source>Every change waits for you.</source>
        <translation>Toda mudança espera por você.</translation>
    </message>
    <message>
        <source>Ask for important changes</source>
        <translation>Perguntar nas mudanças importantes</translation>
    </message>
    <message>
        <source>New notes go through. Changes to what exists wait.</source>
        <translation>Notas novas passam. Mudanças no que já existe esperam.</translation>
    </message>
    <message>
        <source>Act and let me undo</source>
        <translation>Agir e me deixar desfazer</translation>
    </message>
    <message>
        <source>Nothing waits. You can undo here.</source>
        <translation>Nada espera. Você pode desfazer aqui.</translation>
    </message>
    <message>
        <source>Rules for the AI</source>
        <translation>Regras para a IA</translation>
    </message>
    <message numerus="yes">
        <source>AGENTS.md, %n rules</source>
        <translation>
            <numerusform>AGENTS.md, %n regra</numerusform>
            <numerusform>AGENTS.md, %n regras</numerusform>
        </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source># Rules for the AI

- Ask before filing anything into Archive.
</source>
        <translation># Regras para a IA

- Pergunte antes de arquivar qualquer coisa em Arquivo.
</translation>
    </message>
    <message>
        <source>Recent AI actions</source>
        <translation>Ações recentes da IA</translation>
    </message>
    <message>
        <source>Read “%@”</source>
        <translation>Leu “%@”</translation>
    </message>
    <message>
        <source>Searched “%@”</source>
        <translation>Pesquisou “%@”</translation>
    </message>
    <message>
        <source>Filed “%@”</source>
        <translation>Arquivou “%@”</translation>
    </message>
    <message>
        <source>Created “%@”</source>
        <translation>Criou “%@”</translation>
    </message>
    <message>
        <source>Added to “%@”</source>
        <translation>Acrescentou a “%@”</translation>
    </message>
    <message>
        <source>Edited “%@”</source>
        <translation>Editou “%@”</translation>
    </message>
    <message>
        <source>Renamed “%@”</source>
        <translation>Renomeou “%@”</translation>
    </message>
    <message>
        <source>Moved “%@”</source>
        <translation>Moveu “%@”</translation>
    </message>
    <message>
        <source>Moved “%@” to Trash</source>
        <translation>Moveu “%@” para o Lixo</translation>
    </message>
    <message>
        <source>Synced “%@”</source>
        <translation>Sincronizou “%@”</translation>
    </message>
    <message>
        <source>Drafted the email “%@”</source>
        <translation>Escreveu o rascunho do e-mail “%@”</translation>
    </message>
    <message>
        <source>Changed the email “%@”</source>
        <translation>Alterou o e-mail “%@”</translation>
    </message>
    <message numerus="yes">
        <source>%n results, %@</source>
        <translation>
            <numerusform>%n resultado, %@</numerusform>
            <numerusform>%n resultados, %@</numerusform>
        </translation>
    </message>
    <message>
        <source>To %@, %@</source>
        <translation>Para %@, %@</translation>
    </message>
    <message>
        <source>In %@, %@</source>
        <translation>Em %@, %@</translation>
    </message>
    <message>
        <source>Nothing yet. What Claude does in your vault shows up here.</source>
        <translation>Nada ainda. O que o Claude faz no seu cofre aparece aqui.</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Desfeito</translation>
    </message>
    <message>
        <source>Claude wasn't found</source>
        <translation>O Claude não foi encontrado</translation>
    </message>
    <message>
        <source>Install Claude Desktop or Claude Code, then connect again.</source>
        <translation>Instale o Claude Code e conecte de novo.</translation>
    </message>
    <message>
        <source>Almost there</source>
        <translation>Quase lá</translation>
    </message>
    <message>
        <source>Quit and reopen Claude Desktop so it picks up Zelk.</source>
        <translation>Feche e abra de novo o Claude Desktop para ele reconhecer o Zelk.</translation>
    </message>
    <message>
        <source>Past</source>
        <translation>Passadas</translation>
    </message>
    <message>
        <source>See what's coming up and start listening from it. Zelk reads the Calendar app on this Mac.</source>
        <translation>Veja o que vem por aí e comece a ouvir a partir daí. O Zelk lê o calendário deste computador.</translation>
    </message>
    <message>
        <source>Calendar access is off. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>Nenhum serviço de calendário respondeu. O Zelk usa o Evolution Data Server; adicione contas de calendário nos ajustes do sistema.</translation>
    </message>
    <message>
        <source>Nothing on your calendar in the next two weeks</source>
        <translation>Nada no seu calendário nas próximas duas semanas</translation>
    </message>
    <message>
        <source>Meetings you record are saved here as notes</source>
        <translation>As reuniões que você grava ficam salvas aqui como notas</translation>
    </message>
    <message>
        <source>Meetings need macOS 26 or later, which transcribes on the Mac.</source>
        <translation>As reuniões precisam do reconhecimento de fala no aparelho, que não está instalado neste computador.</translation>
    </message>
    <message>
        <source>Writing the summary…</source>
        <translation>Escrevendo o resumo…</translation>
    </message>
    <message>
        <source>No meetings yet</source>
        <translation>Nenhuma reunião ainda</translation>
    </message>
    <message>
        <source>Nothing coming up</source>
        <translation>Nada por vir</translation>
    </message>
    <message>
        <source>Meeting note</source>
        <translation>Nota da reunião</translation>
    </message>
    <message>
        <source>Transcribe</source>
        <translation>Transcrever</translation>
    </message>
    <message>
        <source>Transcribe and take notes</source>
        <translation>Transcrever e tomar notas</translation>
    </message>
    <message>
        <source>On this Mac, saved as a note</source>
        <translation>Neste computador, salvo como nota</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Nova pasta</translation>
    </message>
    <message>
        <source>Remove note?</source>
        <translation>Remover a nota?</translation>
    </message>
    <message>
        <source>Moved to Trash</source>
        <translation>Movido para a Lixeira</translation>
    </message>
    <message>
        <source>Remove folder?</source>
        <translation>Remover a pasta?</translation>
    </message>
    <message>
        <source>“%@” and what's in it (%@) go to the Trash, so you can still get them back.</source>
        <translation>“%@” e o que há nela (%@) vão para a Lixeira, então você ainda pode recuperá-los.</translation>
    </message>
    <message>
        <source>Notes inside and links to them stay as they are.</source>
        <translation>As notas dentro dela e os links para elas ficam como estão.</translation>
    </message>
    <message>
        <source>A tag starts with a letter and holds only letters, numbers, “_”, “/” and “-”.</source>
        <translation>Uma tag começa com uma letra e só tem letras, números, “_”, “/” e “-”.</translation>
    </message>
    <message>
        <source>Create note</source>
        <translation>Criar nota</translation>
    </message>
    <message>
        <source>Remove note</source>
        <translation>Remover nota</translation>
    </message>
    <message>
        <source>Create folder</source>
        <translation>Criar pasta</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Ícone</translation>
    </message>
    <message>
        <source>Move to %@</source>
        <translation>Mover para %@</translation>
    </message>
    <message>
        <source>Remove folder</source>
        <translation>Remover pasta</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>Ver todas</translation>
    </message>
    <message numerus="yes">
        <source>Filter %n notes</source>
        <translation>
            <numerusform>Filtrar %n nota</numerusform>
            <numerusform>Filtrar %n notas</numerusform>
        </translation>
    </message>
    <message>
        <source>Pick a note to read it here</source>
        <translation>Escolha uma nota para lê-la aqui</translation>
    </message>
    <message>
        <source>Edited %@</source>
        <translation>Última edição: %@</translation>
    </message>
    <message>
        <source>Edit note</source>
        <translation>Editar nota</translation>
    </message>
    <message numerus="yes">
        <source>Filter %n tags</source>
        <translation>
            <numerusform>Filtrar %n etiqueta</numerusform>
            <numerusform>Filtrar %n etiquetas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tags</source>
        <translation>
            <numerusform>%n etiqueta</numerusform>
            <numerusform>%n etiquetas</numerusform>
        </translation>
    </message>
    <message>
        <source>Pick a tag to see its notes.</source>
        <translation>Escolha uma tag para ver suas notas.</translation>
    </message>
    <message>
        <source>No tags yet</source>
        <translation>Ainda não há tags</translation>
    </message>
    <message>
        <source>Type # in a note to add one.</source>
        <translation>Digite # em uma nota para adicionar uma.</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Cor</translation>
    </message>
    <message>
        <source>No color</source>
        <translation>Sem cor</translation>
    </message>
    <message>
        <source>Rename or merge</source>
        <translation>Renomear ou mesclar</translation>
    </message>
    <message>
        <source>Open in Obsidian</source>
        <translation>Abrir no Obsidian</translation>
    </message>
    <message>
        <source>This note is gone. It may have been moved or deleted outside Zelk.</source>
        <translation>Esta nota não existe mais. Ela pode ter sido movida ou apagada fora do Zelk.</translation>
    </message>
    <message>
        <source>This note changed outside Zelk</source>
        <translation>Esta nota mudou fora do Zelk</translation>
    </message>
    <message>
        <source>Use the other version</source>
        <translation>Usar a outra versão</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Manter as duas</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sem título</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Salvando</translation>
    </message>
    <message>
        <source>Saved to %@</source>
        <translation>Salvo em %@</translation>
    </message>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n palavra</numerusform>
            <numerusform>%n palavras</numerusform>
        </translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connect an account</source>
        <translation>Conectar uma conta</translation>
    </message>
    <message>
        <source>Other (IMAP)</source>
        <translation>Outro (IMAP)</translation>
    </message>
    <message>
        <source>Outlook isn't available yet: it needs Microsoft's own sign-in.</source>
        <translation>O Outlook ainda não está disponível: ele precisa do login próprio da Microsoft.</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Seu nome</translation>
    </message>
    <message>
        <source>Email address</source>
        <translation>Endereço de e-mail</translation>
    </message>
    <message>
        <source>Zelk needs an app password, a separate password that only works for mail. Your account needs two-step verification turned on.</source>
        <translation>O Zelk precisa de uma senha de app, uma senha separada que só funciona para e-mail. Sua conta precisa estar com a verificação em duas etapas ativada.</translation>
    </message>
    <message>
        <source>Create an app password</source>
        <translation>Criar uma senha de app</translation>
    </message>
    <message>
        <source>App password</source>
        <translation>Senha de app</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Porta</translation>
    </message>
    <message>
        <source>IMAP server</source>
        <translation>Servidor IMAP</translation>
    </message>
    <message>
        <source>SMTP server</source>
        <translation>Servidor SMTP</translation>
    </message>
    <message>
        <source>The password stays in this Mac's Keychain. You can revoke it at your provider at any time.</source>
        <translation>A senha fica no chaveiro deste computador. Você pode revogá-la no seu provedor a qualquer momento.</translation>
    </message>
    <message>
        <source>Written by the AI. Read it before you send it.</source>
        <translation>Escrito pela IA. Leia antes de enviar.</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Para</translation>
    </message>
    <message>
        <source>Cc</source>
        <translation>Cc</translation>
    </message>
    <message>
        <source>Bcc</source>
        <translation>Cco</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Assunto</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Attach</source>
        <translation>Anexar</translation>
    </message>
    <message>
        <source>Save draft</source>
        <translation>Salvar rascunho</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Email sent</source>
        <translation>E-mail enviado</translation>
    </message>
    <message>
        <source>Pick an email to read it</source>
        <translation>Escolha um e-mail para ler</translation>
    </message>
    <message>
        <source>Copy code %@</source>
        <translation>Copiar código %@</translation>
    </message>
    <message>
        <source>Code copied</source>
        <translation>Código copiado</translation>
    </message>
    <message>
        <source>Load images</source>
        <translation>Carregar imagens</translation>
    </message>
    <message>
        <source>Images can tell the sender that you opened this email.</source>
        <translation>As imagens podem avisar o remetente de que você abriu este e-mail.</translation>
    </message>
    <message>
        <source>Write with AI</source>
        <translation>Escrever com IA</translation>
    </message>
    <message>
        <source>Your AI drafts a reply with what Zelk knows. You read it before sending.</source>
        <translation>Sua IA escreve uma resposta com o que o Zelk sabe. Você lê antes de enviar.</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Responder</translation>
    </message>
    <message>
        <source>Reply all</source>
        <translation>Responder a todos</translation>
    </message>
    <message>
        <source>Flag</source>
        <translation>Sinalizar</translation>
    </message>
    <message>
        <source>Remove flag</source>
        <translation>Remover sinalização</translation>
    </message>
    <message>
        <source>Mark as unread</source>
        <translation>Marcar como não lido</translation>
    </message>
    <message>
        <source>To: %@</source>
        <translation>Para: %@</translation>
    </message>
    <message>
        <source>Your reply</source>
        <translation>Sua resposta</translation>
    </message>
    <message>
        <source>To %@</source>
        <translation>Para %@</translation>
    </message>
    <message>
        <source>cc %@</source>
        <translation>cc %@</translation>
    </message>
    <message>
        <source>Writing your reply…</source>
        <translation>Escrevendo sua resposta…</translation>
    </message>
    <message>
        <source>The AI wrote your reply</source>
        <translation>A IA escreveu sua resposta</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Manter</translation>
    </message>
    <message>
        <source>Ask for another change…</source>
        <translation>Peça outra mudança…</translation>
    </message>
    <message>
        <source>Shorter</source>
        <translation>Mais curto</translation>
    </message>
    <message>
        <source>Warmer</source>
        <translation>Mais caloroso</translation>
    </message>
    <message>
        <source>Proofread</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Make it shorter.</source>
        <translation>Deixe mais curto.</translation>
    </message>
    <message>
        <source>Make it warmer and more personal, without getting longer.</source>
        <translation>Deixe mais caloroso e pessoal, sem ficar mais longo.</translation>
    </message>
    <message>
        <source>Proofread it: fix spelling, grammar and punctuation only, changing nothing else.</source>
        <translation>Revise: corrija só ortografia, gramática e pontuação, sem mudar mais nada.</translation>
    </message>
    <message>
        <source>Discard reply</source>
        <translation>Descartar resposta</translation>
    </message>
    <message>
        <source>Attach a file</source>
        <translation>Anexar um arquivo</translation>
    </message>
    <message>
        <source>Open in a window</source>
        <translation>Abrir em uma janela</translation>
    </message>
    <message numerus="yes">
        <source>%n emails in Inbox</source>
        <translation>
            <numerusform>%n e-mail na Caixa de entrada</numerusform>
            <numerusform>%n e-mails na Caixa de entrada</numerusform>
        </translation>
    </message>
    <message>
        <source>This email is already in Inbox</source>
        <translation>Este e-mail já está na Caixa de entrada</translation>
    </message>
    <message>
        <source>Email from %@</source>
        <translation>E-mail de %@</translation>
    </message>
    <message>
        <source>Task added</source>
        <translation>Tarefa adicionada</translation>
    </message>
    <message>
        <source>Remove this email?</source>
        <translation>Remover este e-mail?</translation>
    </message>
    <message>
        <source>It goes to the Trash of your account.</source>
        <translation>Ele vai para a Lixeira da sua conta.</translation>
    </message>
    <message>
        <source>Book note</source>
        <translation>Nota de livro</translation>
    </message>
    <message>
        <source>Idea</source>
        <translation>Ideia</translation>
    </message>
    <message>
        <source>Project note</source>
        <translation>Nota de projeto</translation>
    </message>
    <message>
        <source>Attendees</source>
        <translation>Participantes</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Ações</translation>
    </message>
    <message>
        <source>Key ideas</source>
        <translation>Ideias principais</translation>
    </message>
    <message>
        <source>Quotes</source>
        <translation>Citações</translation>
    </message>
    <message>
        <source>The idea</source>
        <translation>A ideia</translation>
    </message>
    <message>
        <source>Why it matters</source>
        <translation>Por que importa</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Objetivo</translation>
    </message>
    <message>
        <source>Next steps</source>
        <translation>Próximos passos</translation>
    </message>
    <message>
        <source>Start writing, or begin with a template. Type / for formats, @ to link a note and # to add a tag.</source>
        <translation>Comece a escrever ou parta de um modelo. Digite / para formatos, @ para vincular uma nota e # para adicionar uma tag.</translation>
    </message>
    <message>
        <source>Saves as a Markdown file in your vault</source>
        <translation>Salva como arquivo Markdown no seu cofre</translation>
    </message>
    <message>
        <source>Save to</source>
        <translation>Salvar em</translation>
    </message>
    <message>
        <source>Don&apos;t worry about where it goes. You can sort it from Inbox later.</source>
        <translation>Não se preocupe com onde ela vai. Você pode organizá-la pela Caixa de entrada depois.</translation>
    </message>
    <message>
        <source>New note in %@</source>
        <translation>Nova nota em %@</translation>
    </message>
    <message>
        <source>Save to Inbox</source>
        <translation>Salvar na Caixa de entrada</translation>
    </message>
    <message>
        <source>Save note</source>
        <translation>Salvar nota</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalhes</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Escolher</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Word</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Outline</source>
        <translation>Estrutura</translation>
    </message>
    <message>
        <source>Linked notes</source>
        <translation>Notas vinculadas</translation>
    </message>
    <message>
        <source>Remove tag</source>
        <translation>Remover tag</translation>
    </message>
    <message>
        <source>“%@” has no text to read, not even in its images.</source>
        <translation>“%@” não tem texto para ler, nem mesmo nas imagens.</translation>
    </message>
    <message numerus="yes">
        <source>Added %n sources</source>
        <translation>
            <numerusform>%n fonte adicionada</numerusform>
            <numerusform>%n fontes adicionadas</numerusform>
        </translation>
    </message>
    <message>
        <source>They become notes in this vault, and old chats can hold private things. Your AI can read them when you allow it.</source>
        <translation>Elas viram notas deste cofre, e conversas antigas podem guardar coisas privadas. Sua IA pode lê-las quando você permitir.</translation>
    </message>
    <message>
        <source>This vault syncs, so they'll also go to your repository.</source>
        <translation>Este cofre sincroniza, então elas também irão para o seu repositório.</translation>
    </message>
    <message>
        <source>Import your AI conversations?</source>
        <translation>Importar suas conversas com IA?</translation>
    </message>
    <message>
        <source>Choose the .zip from your ChatGPT or Claude export, or its conversations.json.</source>
        <translation>Escolha o .zip da sua exportação do ChatGPT ou do Claude, ou o conversations.json dele.</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Você</translation>
    </message>
    <message>
        <source>%lld added, %lld already here</source>
        <translation>Adicionadas: %lld. Já estavam aqui: %lld.</translation>
    </message>
    <message>
        <source>Read the note at “%@” with read_note. Call create_note once for each idea worth keeping, in the folder “%@”. Every note's body must include the link [[%@]]. Don't ask me anything: make the calls now, then say in one line what you left out.</source>
        <translation>Leia a nota em “%@” com read_note. Chame create_note uma vez para cada ideia que valha guardar, na pasta “%@”. O corpo de cada nota deve incluir o link [[%@]]. Não me pergunte nada: faça as chamadas agora e depois diga em uma linha o que deixou de fora.</translation>
    </message>
    <message>
        <source>Read the old AI conversation at “%@” with read_note. Call create_note only for lasting knowledge: decisions, facts about my work and how I like to do things. Use the folder “%@”, and every note's body must include the link [[%@]]. Skip small talk, one-off questions, and passwords or other secrets. If nothing is worth keeping, create nothing. Don't ask me anything.</source>
        <translation>Leia a conversa antiga com IA em “%@” com read_note. Chame create_note só para conhecimento duradouro: decisões, fatos sobre meu trabalho e como gosto de fazer as coisas. Use a pasta “%@”, e o corpo de cada nota deve incluir o link [[%@]]. Ignore conversa fiada, perguntas pontuais e senhas ou outros segredos. Se nada valer a pena, não crie nada. Não me pergunte nada.</translation>
    </message>
    <message>
        <source>Sync needs attention</source>
        <translation>A sincronização precisa de atenção</translation>
    </message>
    <message>
        <source>Everything is synced</source>
        <translation>Tudo está sincronizado</translation>
    </message>
    <message numerus="yes">
        <source>%n changes to sync</source>
        <translation>
            <numerusform>%n alteração para sincronizar</numerusform>
            <numerusform>%n alterações para sincronizar</numerusform>
        </translation>
    </message>
    <message>
        <source>Synced with iCloud</source>
        <translation>Na pasta do iCloud Drive</translation>
    </message>
    <message>
        <source>Keep a safe copy</source>
        <translation>Guarde uma cópia segura</translation>
    </message>
    <message>
        <source>Every hour</source>
        <translation>A cada hora</translation>
    </message>
    <message>
        <source>Every %lld minutes</source>
        <translation>A cada %lld minutos</translation>
    </message>
    <message>
        <source>Your vault stays plain Markdown. Sync just keeps a copy somewhere safe.</source>
        <translation>Seu cofre continua sendo Markdown simples. A sincronização só guarda uma cópia em um lugar seguro.</translation>
    </message>
    <message>
        <source>Use one at a time. iCloud can damage a Git repository while syncing it.</source>
        <translation>Use um de cada vez. O iCloud pode danificar um repositório Git enquanto o sincroniza.</translation>
    </message>
    <message>
        <source>Syncing</source>
        <translation>Sincronizando</translation>
    </message>
    <message>
        <source>Not synced</source>
        <translation>Não sincronizado</translation>
    </message>
    <message>
        <source>Synced %@</source>
        <translation>Sincronizado %@</translation>
    </message>
    <message>
        <source>Repository</source>
        <translation>Repositório</translation>
    </message>
    <message>
        <source>Auto-commit</source>
        <translation>Commit automático</translation>
    </message>
    <message>
        <source>Last commit</source>
        <translation>Último commit</translation>
    </message>
    <message>
        <source>Turn off</source>
        <translation>Desativar</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>Sincronizar agora</translation>
    </message>
    <message>
        <source>Back up to a repository of yours, with a history of every change.</source>
        <translation>Backup em um repositório seu, com o histórico de cada alteração.</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Connect GitHub</source>
        <translation>Conectar GitHub</translation>
    </message>
    <message>
        <source>This vault is in iCloud Drive, so it reaches your iPhone and iPad.</source>
        <translation>Este cofre está na pasta do iCloud Drive. Ele só chega a outros aparelhos onde outro programa mantém essa pasta sincronizada.</translation>
    </message>
    <message>
        <source>Keep the vault in iCloud Drive to reach it on your iPhone and iPad.</source>
        <translation>Mantenha o cofre na pasta do iCloud Drive. Ele só chega a outros aparelhos onde outro programa mantém essa pasta sincronizada.</translation>
    </message>
    <message>
        <source>Turn on iCloud</source>
        <translation>Usar a pasta do iCloud Drive</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Histórico</translation>
    </message>
    <message>
        <source>Turn off GitHub sync?</source>
        <translation>Desativar a sincronização com o GitHub?</translation>
    </message>
    <message>
        <source>Zelk stops sending changes. Your notes and the copy on GitHub stay as they are.</source>
        <translation>O Zelk para de enviar alterações. Suas notas e a cópia no GitHub ficam como estão.</translation>
    </message>
    <message>
        <source>Switch to GitHub?</source>
        <translation>Mudar para o GitHub?</translation>
    </message>
    <message>
        <source>Only one can be on at a time, so the vault moves from iCloud Drive to your Documents folder first.</source>
        <translation>Só um pode estar ativo por vez, então primeiro o cofre sai do iCloud Drive para a sua pasta Documentos.</translation>
    </message>
    <message>
        <source>Your notes will be sent to this repository, so make it a private one. Zelk uses the Git login already on this Mac.</source>
        <translation>Suas notas serão enviadas para este repositório, então deixe-o privado. O Zelk usa o login do Git que já está neste computador.</translation>
    </message>
    <message>
        <source>Turn off iCloud?</source>
        <translation>Desativar o iCloud?</translation>
    </message>
    <message>
        <source>The vault moves from iCloud Drive to your Documents folder, on this Mac only. It stops reaching your iPhone and iPad.</source>
        <translation>O cofre sai da pasta do iCloud Drive para a sua pasta Documentos, só neste computador. Onde outro programa sincronizava essa pasta, o cofre deixa de chegar a outros aparelhos.</translation>
    </message>
    <message>
        <source>iCloud Drive is off</source>
        <translation>Sem iCloud Drive neste computador</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings, then try again.</source>
        <translation>O Zelk procura o iCloud Drive em Library/Mobile Documents/com~apple~CloudDocs na sua pasta pessoal, e ele não está lá.</translation>
    </message>
    <message>
        <source>Switch to iCloud?</source>
        <translation>Mudar para o iCloud?</translation>
    </message>
    <message>
        <source>Only one can be on at a time. GitHub sync turns off and this Mac's Git history goes to the Trash. The copy on GitHub stays.</source>
        <translation>Só um pode estar ativo por vez. A sincronização com o GitHub é desativada e o histórico do Git deste computador vai para o lixo. A cópia no GitHub fica.</translation>
    </message>
    <message>
        <source>Move vault to iCloud?</source>
        <translation>Mover o cofre para o iCloud?</translation>
    </message>
    <message>
        <source>%@ moves to iCloud Drive. If Obsidian uses this vault, you'll need to reopen it from the new place.</source>
        <translation>%@ vai para o iCloud Drive. Se o Obsidian usa este cofre, você precisará reabri-lo do novo lugar.</translation>
    </message>
    <message>
        <source>Reading the files…</source>
        <translation>Lendo os arquivos…</translation>
    </message>
    <message>
        <source>Drop PDFs or text files here</source>
        <translation>Solte aqui PDFs ou arquivos de texto</translation>
    </message>
    <message>
        <source>Original material, kept as it is. What's worth keeping becomes knowledge, with your approval.</source>
        <translation>Material original, guardado como está. O que vale a pena vira conhecimento, com a sua aprovação.</translation>
    </message>
    <message>
        <source>Import AI conversations</source>
        <translation>Importar conversas com IA</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Adicionar arquivos</translation>
    </message>
    <message>
        <source>Process all</source>
        <translation>Processar tudo</translation>
    </message>
    <message>
        <source>Waiting to process (%lld)</source>
        <translation>Aguardando processamento (%lld)</translation>
    </message>
    <message>
        <source>Process the next %lld</source>
        <translation>Processar as próximas %lld</translation>
    </message>
    <message>
        <source>AI conversations to process (%lld)</source>
        <translation>Conversas com IA para processar (%lld)</translation>
    </message>
    <message>
        <source>Already used (%lld)</source>
        <translation>Já usadas (%lld)</translation>
    </message>
    <message>
        <source>Processing…</source>
        <translation>Processando…</translation>
    </message>
    <message>
        <source>In line…</source>
        <translation>Na fila…</translation>
    </message>
    <message numerus="yes">
        <source>%n notes proposed</source>
        <translation>
            <numerusform>%n nota proposta</numerusform>
            <numerusform>%n notas propostas</numerusform>
        </translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Process with AI</source>
        <translation>Processar com IA</translation>
    </message>
    <message>
        <source>Choose file</source>
        <translation>Escolher arquivo</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>Mudar</translation>
    </message>
    <message>
        <source>Move to iCloud</source>
        <translation>Mover para o iCloud</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>Novo projeto</translation>
    </message>
    <message>
        <source>New area</source>
        <translation>Nova área</translation>
    </message>
    <message>
        <source>New topic</source>
        <translation>Novo tópico</translation>
    </message>
    <message>
        <source>A folder in your vault, ready for notes.</source>
        <translation>Uma pasta no seu cofre, pronta para notas.</translation>
    </message>
    <message numerus="yes">
        <source>%n projects</source>
        <translation>
            <numerusform>%n projeto</numerusform>
            <numerusform>%n projetos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n areas</source>
        <translation>
            <numerusform>%n área</numerusform>
            <numerusform>%n áreas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n resources</source>
        <translation>
            <numerusform>%n recurso</numerusform>
            <numerusform>%n recursos</numerusform>
        </translation>
    </message>
    <message>
        <source>Things with an end. %lld active, %lld stalled, %lld done.</source>
        <translation>Coisas com fim. Ativos: %lld, parados: %lld, concluídos: %lld.</translation>
    </message>
    <message>
        <source>Things you keep up, with no finish line.</source>
        <translation>Coisas que você mantém, sem linha de chegada.</translation>
    </message>
    <message>
        <source>One has gone quiet.</source>
        <translation>Uma ficou parada.</translation>
    </message>
    <message>
        <source>%lld have gone quiet.</source>
        <translation>%lld ficaram paradas.</translation>
    </message>
    <message>
        <source>Reference for later, grouped by topic</source>
        <translation>Referência para depois, agrupada por tópico</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Ativo</translation>
    </message>
    <message>
        <source>Stalled</source>
        <translation>Parado</translation>
    </message>
    <message>
        <source>note</source>
        <translation>nota</translation>
    </message>
    <message>
        <source>notes</source>
        <translation>notas</translation>
    </message>
    <message>
        <source>%@, none yet</source>
        <translation>%@, nenhuma ainda</translation>
    </message>
    <message>
        <source>%@, touched today</source>
        <translation>%@, mexida hoje</translation>
    </message>
    <message numerus="yes">
        <source>%@, quiet for %n days</source>
        <translation>
            <numerusform>%@, parada há %n dia</numerusform>
            <numerusform>%@, parada há %n dias</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@, touched %n days ago</source>
        <translation>
            <numerusform>%@, mexida há %n dia</numerusform>
            <numerusform>%@, mexida há %n dias</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing here yet</source>
        <translation>Nada aqui ainda</translation>
    </message>
    <message>
        <source>Last activity</source>
        <translation>Última atividade</translation>
    </message>
    <message>
        <source>No steps</source>
        <translation>Sem passos</translation>
    </message>
    <message>
        <source>%lld of %lld</source>
        <translation>%lld de %lld</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>View all %lld</source>
        <translation>Ver todas as %lld</translation>
    </message>
    <message>
        <source>This folder is gone</source>
        <translation>Esta pasta não existe mais</translation>
    </message>
    <message>
        <source>Project context</source>
        <translation>Contexto do projeto</translation>
    </message>
    <message>
        <source>Notes (%lld)</source>
        <translation>Notas (%lld)</translation>
    </message>
    <message>
        <source>%@, last edited %@</source>
        <translation>%@, editado pela última vez %@</translation>
    </message>
    <message>
        <source>Last edited %@</source>
        <translation>Editado pela última vez %@</translation>
    </message>
    <message>
        <source>Open tasks from your notes</source>
        <translation>Tarefas abertas das suas notas</translation>
    </message>
    <message>
        <source>None right now</source>
        <translation>Nenhum no momento</translation>
    </message>
    <message>
        <source>Finished or paused. Nothing is deleted, and everything stays searchable.</source>
        <translation>Concluído ou pausado. Nada é apagado e tudo continua pesquisável.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Nothing archived yet</source>
        <translation>Nada arquivado ainda</translation>
    </message>
    <message>
        <source>Inbox zero</source>
        <translation>Caixa de entrada zerada</translation>
    </message>
    <message>
        <source>Everything has a home. New captures will land here.</source>
        <translation>Tudo tem seu lugar. As novas capturas chegam aqui.</translation>
    </message>
    <message numerus="yes">
        <source>%n notes to sort</source>
        <translation>
            <numerusform>%n nota para organizar</numerusform>
            <numerusform>%n notas para organizar</numerusform>
        </translation>
    </message>
    <message>
        <source>Pick a home for each note. Nothing moves until you say so.</source>
        <translation>Escolha um lugar para cada nota. Nada se move até você mandar.</translation>
    </message>
    <message numerus="yes">
        <source>Show %n skipped</source>
        <translation>
            <numerusform>Mostrar %n pulada</numerusform>
            <numerusform>Mostrar %n puladas</numerusform>
        </translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Pular</translation>
    </message>
    <message>
        <source>Action items from the meeting</source>
        <translation>Itens de ação da reunião</translation>
    </message>
    <message>
        <source>Add to Tasks</source>
        <translation>Adicionar às Tarefas</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Dispensar</translation>
    </message>
    <message>
        <source>What&apos;s said shows up here as it&apos;s heard</source>
        <translation>O que é dito aparece aqui assim que é ouvido</translation>
    </message>
    <message>
        <source>Transcribing</source>
        <translation>Transcrevendo</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Encerrar</translation>
    </message>
    <message>
        <source>Agent</source>
        <translation>Agente</translation>
    </message>
    <message>
        <source>Message %1 privately…</source>
        <translation>Mensagem privada para %1…</translation>
    </message>
    <message>
        <source>Suggest</source>
        <translation>Sugerir</translation>
    </message>
    <message>
        <source>Share screen</source>
        <translation>Compartilhar tela</translation>
    </message>
    <message>
        <source>End this meeting?</source>
        <translation>Encerrar esta reunião?</translation>
    </message>
    <message>
        <source>Zelk stops transcribing and saves the transcript and the summary as notes.</source>
        <translation>O Zelk para de transcrever e salva a transcrição e o resumo como notas.</translation>
    </message>
    <message>
        <source>End meeting</source>
        <translation>Encerrar reunião</translation>
    </message>
    <message>
        <source>Keep listening</source>
        <translation>Continuar ouvindo</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sim</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Agora não</translation>
    </message>
    <message>
        <source>Using your %1 skill</source>
        <translation>Usando sua habilidade %1</translation>
    </message>
    <message>
        <source>%1 is working…</source>
        <translation>%1 está trabalhando…</translation>
    </message>
    <message>
        <source>Only you see this. Ask anything, or let %1 suggest things as the meeting goes.</source>
        <translation>Só você vê isto, a menos que compartilhe esta tela na chamada. Pergunte qualquer coisa ou deixe %1 sugerir coisas durante a reunião.</translation>
    </message>
    <message>
        <source>Mail inbox</source>
        <translation>Caixa de entrada</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Enviados</translation>
    </message>
    <message>
        <source>Server drafts</source>
        <translation>Rascunhos do servidor</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Lixeira</translation>
    </message>
    <message>
        <source>Spam</source>
        <translation>Spam</translation>
    </message>
    <message>
        <source>Written by the AI</source>
        <translation>Escrito pela IA</translation>
    </message>
    <message>
        <source>No recipient</source>
        <translation>Sem destinatário</translation>
    </message>
    <message>
        <source>New email</source>
        <translation>Novo e-mail</translation>
    </message>
    <message>
        <source>Check for new mail</source>
        <translation>Verificar novos e-mails</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Reading what each email asks of you…</source>
        <translation>Lendo o que cada e-mail pede de você…</translation>
    </message>
    <message>
        <source>Suggest next steps</source>
        <translation>Sugerir próximos passos</translation>
    </message>
    <message>
        <source>Search email</source>
        <translation>Buscar e-mail</translation>
    </message>
    <message>
        <source>All inboxes</source>
        <translation>Todas as caixas de entrada</translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation>Rascunhos</translation>
    </message>
    <message>
        <source>No one is waiting on you. Flag an email to keep it here.</source>
        <translation>Ninguém está esperando por você. Sinalize um e-mail para mantê-lo aqui.</translation>
    </message>
    <message>
        <source>No emails here</source>
        <translation>Nenhum e-mail aqui</translation>
    </message>
    <message>
        <source>Remove this account from Zelk?</source>
        <translation>Remover esta conta do Zelk?</translation>
    </message>
    <message>
        <source>Its mail and password leave this Mac. Nothing changes at your provider.</source>
        <translation>Os e-mails e a senha dela saem deste computador. Nada muda no seu provedor.</translation>
    </message>
    <message>
        <source>Remove this account…</source>
        <translation>Remover esta conta…</translation>
    </message>
    <message>
        <source>Connect an account…</source>
        <translation>Conectar uma conta…</translation>
    </message>
    <message>
        <source>Turn into a note</source>
        <translation>Transformar em nota</translation>
    </message>
    <message>
        <source>Turn into a task</source>
        <translation>Transformar em tarefa</translation>
    </message>
    <message>
        <source>Your email, inside Zelk</source>
        <translation>Seu e-mail, dentro do Zelk</translation>
    </message>
    <message>
        <source>Zelk talks straight to your provider from this Mac. Your mail never passes through a server of ours.</source>
        <translation>O Zelk fala direto com o seu provedor a partir deste computador. Seus e-mails nunca passam por um servidor nosso.</translation>
    </message>
    <message>
        <source>Broken links</source>
        <translation>Links quebrados</translation>
    </message>
    <message>
        <source>Possible duplicates</source>
        <translation>Possíveis duplicatas</translation>
    </message>
    <message>
        <source>Projects with no context</source>
        <translation>Projetos sem contexto</translation>
    </message>
    <message>
        <source>Not touched in 6 months</source>
        <translation>Sem mudanças há 6 meses</translation>
    </message>
    <message>
        <source>Empty notes</source>
        <translation>Notas vazias</translation>
    </message>
    <message>
        <source>Not connected to anything</source>
        <translation>Sem ligação com nada</translation>
    </message>
    <message>
        <source>What makes your notes harder to trust, for you and your AI. Nothing changes here on its own.</source>
        <translation>O que torna suas notas menos confiáveis, para você e para sua IA. Nada muda aqui sozinho.</translation>
    </message>
    <message>
        <source>Ask the AI about contradictions</source>
        <translation>Perguntar à IA sobre contradições</translation>
    </message>
    <message>
        <source>Check my notes for contradictions and outdated facts. List what you find with the notes involved, and don't change anything.</source>
        <translation>Procure contradições e fatos desatualizados nas minhas notas. Liste o que encontrar com as notas envolvidas e não mude nada.</translation>
    </message>
    <message>
        <source>All clear</source>
        <translation>Tudo certo</translation>
    </message>
    <message>
        <source>Nothing to fix in your notes right now</source>
        <translation>Nada para corrigir nas suas notas agora</translation>
    </message>
    <message>
        <source>Points to “%@”, which doesn't exist.</source>
        <translation>Aponta para “%@”, que não existe.</translation>
    </message>
    <message>
        <source>Looks like %@</source>
        <translation>Parece com %@</translation>
    </message>
    <message>
        <source>The summary your AI reads first. Keep it short.</source>
        <translation>O resumo que sua IA lê primeiro. Seja breve.</translation>
    </message>
    <message>
        <source>Write it</source>
        <translation>Escrever</translation>
    </message>
    <message>
        <source>No summary yet. Write one, or ask the AI to propose it from this project's notes.</source>
        <translation>Ainda sem resumo. Escreva um ou peça à IA para propô-lo a partir das notas deste projeto.</translation>
    </message>
    <message>
        <source>Read the notes in the project “%@” with get_project_context and read_note. Then call update_project_context with its goal, where it stands, decisions and sources. Don't ask me anything: make the call now.</source>
        <translation>Leia as notas do projeto “%@” com get_project_context e read_note. Depois chame update_project_context com o objetivo, em que pé está, as decisões e as fontes. Não me pergunte nada: faça a chamada agora.</translation>
    </message>
    <message>
        <source>Ask the AI</source>
        <translation>Perguntar à IA</translation>
    </message>
    <message>
        <source>Finish review</source>
        <translation>Concluir revisão</translation>
    </message>
    <message>
        <source>Next one on %@</source>
        <translation>A próxima em %@</translation>
    </message>
    <message>
        <source>Review again</source>
        <translation>Revisar de novo</translation>
    </message>
    <message>
        <source>Empty the Inbox</source>
        <translation>Esvazie a Caixa de entrada</translation>
    </message>
    <message>
        <source>Decide where each note belongs. Delete what no longer matters.</source>
        <translation>Decida onde cada nota fica. Apague o que não importa mais.</translation>
    </message>
    <message>
        <source>Check your projects</source>
        <translation>Confira seus projetos</translation>
    </message>
    <message>
        <source>If one stopped, pick it back up or archive it.</source>
        <translation>Se algum parou, retome ou arquive.</translation>
    </message>
    <message>
        <source>Look at what you look after</source>
        <translation>Olhe para o que você cuida</translation>
    </message>
    <message>
        <source>Noticing is enough. It can become a task later.</source>
        <translation>Perceber já basta. Pode virar tarefa depois.</translation>
    </message>
    <message>
        <source>Choose what matters next</source>
        <translation>Escolha o que importa agora</translation>
    </message>
    <message>
        <source>Up to three things. They become tasks.</source>
        <translation>Até três coisas. Elas viram tarefas.</translation>
    </message>
    <message>
        <source>Nothing waiting. On to the next one.</source>
        <translation>Nada esperando. Vamos para a próxima.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message numerus="yes">
        <source>%n things to check in your notes</source>
        <translation>
            <numerusform>%n coisa para conferir nas suas notas</numerusform>
            <numerusform>%n coisas para conferir nas suas notas</numerusform>
        </translation>
    </message>
    <message>
        <source>Open context health</source>
        <translation>Abrir saúde do contexto</translation>
    </message>
    <message>
        <source>Your notes are in good shape.</source>
        <translation>Suas notas estão em boa forma.</translation>
    </message>
    <message>
        <source>What matters this week?</source>
        <translation>O que importa nesta semana?</translation>
    </message>
    <message>
        <source>What the AI wants to change. Nothing happens until you approve it.</source>
        <translation>O que a IA quer mudar. Nada acontece até você aprovar.</translation>
    </message>
    <message>
        <source>Approve all</source>
        <translation>Aprovar tudo</translation>
    </message>
    <message>
        <source>Nothing waiting</source>
        <translation>Nada esperando</translation>
    </message>
    <message>
        <source>When the AI proposes a change, it shows up here</source>
        <translation>Quando a IA propõe uma mudança, ela aparece aqui</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rejeitar</translation>
    </message>
    <message>
        <source>Add to note</source>
        <translation>Adicionar à nota</translation>
    </message>
    <message>
        <source>Rename note</source>
        <translation>Renomear nota</translation>
    </message>
    <message>
        <source>Move note</source>
        <translation>Mover nota</translation>
    </message>
    <message>
        <source>Rename folder</source>
        <translation>Renomear pasta</translation>
    </message>
    <message>
        <source>Move folder</source>
        <translation>Mover pasta</translation>
    </message>
    <message>
        <source>Change a task</source>
        <translation>Mudar uma tarefa</translation>
    </message>
    <message>
        <source>Change a diagram</source>
        <translation>Mudar um diagrama</translation>
    </message>
    <message>
        <source>Update project context</source>
        <translation>Atualizar o contexto do projeto</translation>
    </message>
    <message>
        <source>How your folders are arranged. You can change this at any time.</source>
        <translation>Como suas pastas estão organizadas. Você pode mudar isso quando quiser.</translation>
    </message>
    <message>
        <source>Zelk method</source>
        <translation>Método Zelk</translation>
    </message>
    <message>
        <source>Clear context for you and your AI.</source>
        <translation>Contexto claro para você e sua IA.</translation>
    </message>
    <message>
        <source>By how soon you&apos;ll use it</source>
        <translation>Por quando você vai usar</translation>
    </message>
    <message>
        <source>Projects, areas, resources and archive.</source>
        <translation>Projetos, áreas, recursos e arquivo.</translation>
    </message>
    <message>
        <source>By linked ideas</source>
        <translation>Por ideias ligadas</translation>
    </message>
    <message>
        <source>For study, writing and research.</source>
        <translation>Para estudo, escrita e pesquisa.</translation>
    </message>
    <message>
        <source>My own folders</source>
        <translation>Minhas próprias pastas</translation>
    </message>
    <message>
        <source>Keeps your folders as they are.</source>
        <translation>Mantém suas pastas como estão.</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>Recomendado</translation>
    </message>
    <message>
        <source>What each folder is for</source>
        <translation>Para que serve cada pasta</translation>
    </message>
    <message>
        <source>What will change</source>
        <translation>O que vai mudar</translation>
    </message>
    <message>
        <source>No notes need to move</source>
        <translation>Nenhuma nota precisa mudar de lugar</translation>
    </message>
    <message>
        <source>And %lld more</source>
        <translation>E mais %lld</translation>
    </message>
    <message>
        <source>These names already exist, so nothing can move yet. Rename one of them first:</source>
        <translation>Estes nomes já existem, então nada pode mudar de lugar ainda. Renomeie um deles primeiro:</translation>
    </message>
    <message>
        <source>Change method</source>
        <translation>Mudar o método</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Usar esta pasta</translation>
    </message>
    <message>
        <source>Work</source>
        <translation>Trabalho</translation>
    </message>
    <message>
        <source>Side projects</source>
        <translation>Projetos paralelos</translation>
    </message>
    <message>
        <source>Study</source>
        <translation>Estudos</translation>
    </message>
    <message>
        <source>Personal life</source>
        <translation>Vida pessoal</translation>
    </message>
    <message>
        <source>Learning</source>
        <translation>Aprendizado</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>Saúde</translation>
    </message>
    <message>
        <source>Finances</source>
        <translation>Finanças</translation>
    </message>
    <message>
        <source>Your AI's context.
Clear to it, clear to you.</source>
        <translation>O contexto da sua IA.
Claro para ela, claro para você.</translation>
    </message>
    <message>
        <source>Zelk organizes your notes in a folder of Markdown files. Write here, in Obsidian, or in any editor you like.</source>
        <translation>O Zelk organiza suas notas em uma pasta de arquivos Markdown. Escreva aqui, no Obsidian ou em qualquer editor que preferir.</translation>
    </message>
    <message>
        <source>Use existing folder / Obsidian vault</source>
        <translation>Usar uma pasta existente / cofre do Obsidian</translation>
    </message>
    <message>
        <source>Your notes stay where they are.</source>
        <translation>Suas notas ficam onde estão.</translation>
    </message>
    <message>
        <source>Start fresh</source>
        <translation>Começar do zero</translation>
    </message>
    <message>
        <source>Zelk creates a new vault for you.</source>
        <translation>O Zelk cria um novo cofre para você.</translation>
    </message>
    <message>
        <source>Step 2 of 5</source>
        <translation>Passo 2 de 5</translation>
    </message>
    <message>
        <source>What's on your plate?</source>
        <translation>O que você tem pela frente?</translation>
    </message>
    <message>
        <source>What should Zelk make room for?</source>
        <translation>Para o que o Zelk deve abrir espaço?</translation>
    </message>
    <message>
        <source>How do you want to organize?</source>
        <translation>Como você quer organizar?</translation>
    </message>
    <message>
        <source>See other ways</source>
        <translation>Ver outras formas</translation>
    </message>
    <message>
        <source>Step 3 of 5</source>
        <translation>Passo 3 de 5</translation>
    </message>
    <message>
        <source>Bring your AI.</source>
        <translation>Traga a sua IA.</translation>
    </message>
    <message>
        <source>Chat uses the accounts already signed in on this Mac. What you ask and the notes it reads go to that provider.</source>
        <translation>O chat usa as contas já conectadas neste computador. O que você pergunta e as notas que ele lê vão para esse provedor.</translation>
    </message>
    <message>
        <source>Step 4 of 5</source>
        <translation>Passo 4 de 5</translation>
    </message>
    <message>
        <source>Keep your notes safe.</source>
        <translation>Mantenha suas notas seguras.</translation>
    </message>
    <message>
        <source>You can change this later in Sync.</source>
        <translation>Você pode mudar isso depois em Sincronizar.</translation>
    </message>
    <message>
        <source>Only on this Mac</source>
        <translation>Só neste computador</translation>
    </message>
    <message>
        <source>Nothing leaves this computer.</source>
        <translation>Nada sai deste computador.</translation>
    </message>
    <message>
        <source>iCloud</source>
        <translation>iCloud</translation>
    </message>
    <message>
        <source>The vault moves to iCloud Drive and reaches your iPhone and iPad.</source>
        <translation>O cofre vai para a pasta do iCloud Drive, que outro programa precisa sincronizar.</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings first.</source>
        <translation>Não há uma pasta do iCloud Drive neste computador.</translation>
    </message>
    <message>
        <source>GitHub</source>
        <translation>GitHub</translation>
    </message>
    <message>
        <source>History in a private repository, using this Mac's Git login.</source>
        <translation>Histórico em um repositório privado, com o login do Git deste computador.</translation>
    </message>
    <message>
        <source>git@github.com:you/notes.git</source>
        <translation>git@github.com:voce/notas.git</translation>
    </message>
    <message>
        <source>Step 5 of 5</source>
        <translation>Passo 5 de 5</translation>
    </message>
    <message>
        <source>Here's your structure</source>
        <translation>Esta é a sua estrutura</translation>
    </message>
    <message>
        <source>Nothing is written until you confirm. Existing notes stay put and show up in Inbox, ready to sort.</source>
        <translation>Nada é gravado até você confirmar. As notas existentes ficam onde estão e aparecem na Caixa de entrada, prontas para organizar.</translation>
    </message>
    <message>
        <source>Create my vault</source>
        <translation>Criar meu cofre</translation>
    </message>
    <message numerus="yes">
        <source>%n existing notes</source>
        <translation>
            <numerusform>%n nota existente</numerusform>
            <numerusform>%n notas existentes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>git did not finish within %n seconds and was stopped.</source>
        <translation>
            <numerusform>O git não terminou em %n segundo e foi interrompido.</numerusform>
            <numerusform>O git não terminou em %n segundos e foi interrompido.</numerusform>
        </translation>
    </message>
    <message>
        <source>%@ is outside the vault.</source>
        <translation>%@ fica fora do cofre.</translation>
    </message>
    <message>
        <source>That name can't be used for a file.</source>
        <translation>Esse nome não pode ser usado para um arquivo.</translation>
    </message>
    <message>
        <source>This changed after the AI's action, so it can't be undone.</source>
        <translation>Isto mudou depois da ação da IA, então não pode ser desfeito.</translation>
    </message>
    <message>
        <source>This note changed outside Zelk.</source>
        <translation>Esta nota mudou fora do Zelk.</translation>
    </message>
    <message>
        <source>A folder can't be moved into itself.</source>
        <translation>Uma pasta não pode ser movida para dentro dela mesma.</translation>
    </message>
    <message>
        <source>There's already a folder with that name here.</source>
        <translation>Já existe uma pasta com esse nome aqui.</translation>
    </message>
    <message>
        <source>Use an https or SSH address, without a password or token in it.</source>
        <translation>Use um endereço https ou SSH, sem senha nem token.</translation>
    </message>
    <message>
        <source>The same notes changed in two places. Nothing was lost, but this needs fixing in Git.</source>
        <translation>As mesmas notas mudaram em dois lugares. Nada se perdeu, mas isso precisa ser resolvido no Git.</translation>
    </message>
    <message>
        <source>That file isn't a ChatGPT or Claude export. Look for conversations.json.</source>
        <translation>Esse arquivo não é uma exportação do ChatGPT nem do Claude. Procure o conversations.json.</translation>
    </message>
    <message>
        <source>Claude's settings file couldn't be read, so Zelk left it alone.</source>
        <translation>Não foi possível ler o arquivo de configurações do Claude, então o Zelk não mexeu nele.</translation>
    </message>
    <message>
        <source>This project already has its own note named Context. Rename that note, then try again.</source>
        <translation>Este projeto já tem uma nota própria chamada Context. Renomeie essa nota e tente de novo.</translation>
    </message>
    <message>
        <source>A tag can't be empty or contain spaces, line breaks, commas or square brackets.</source>
        <translation>Uma tag não pode ficar vazia nem ter espaços, quebras de linha, vírgulas ou colchetes.</translation>
    </message>
    <message>
        <source>%@ stopped unexpectedly.</source>
        <translation>%@ parou de forma inesperada.</translation>
    </message>
    <message>
        <source>%@ exited with an error.</source>
        <translation>%@ terminou com um erro.</translation>
    </message>
    <message>
        <source>The assistant stopped with an error.</source>
        <translation>O assistente parou com um erro.</translation>
    </message>
    <message>
        <source>Zelk can't read the AI permissions in %@, so it left the file as it is. Fix or remove the file.</source>
        <translation>O Zelk não consegue ler as permissões da IA em %@, então deixou o arquivo como está. Corrija ou remova o arquivo.</translation>
    </message>
    <message>
        <source>No picture of the screen could be taken, so sharing is off.</source>
        <translation>Não foi possível tirar uma imagem da tela, então o compartilhamento foi desligado.</translation>
    </message>
    <message>
        <source>This email&apos;s folder changed on the server and was synced again. Open the email once more.</source>
        <translation>A pasta deste e-mail mudou no servidor e foi sincronizada de novo. Abra o e-mail outra vez.</translation>
    </message>
    <message>
        <source>This change isn&apos;t waiting anymore: it was already approved or rejected.</source>
        <translation>Esta mudança não está mais esperando: ela já foi aprovada ou rejeitada.</translation>
    </message>
    <message>
        <source>Opening…</source>
        <translation>Abrindo…</translation>
    </message>
    <message>
        <source>Draft saved</source>
        <translation>Rascunho salvo</translation>
    </message>
    <message>
        <source>That email isn&apos;t in Zelk&apos;s mail</source>
        <translation>Esse e-mail não está no correio do Zelk</translation>
    </message>
    <message>
        <source>The mail server kept refusing to mark "%1" as read, so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>O servidor de e-mail recusou várias vezes marcar "%1" como lida, então o Zelk parou de pedir. No servidor ela fica como estava. O servidor disse: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to mark "%1" as unread, so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>O servidor de e-mail recusou várias vezes marcar "%1" como não lida, então o Zelk parou de pedir. No servidor ela fica como estava. O servidor disse: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to flag "%1", so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>O servidor de e-mail recusou várias vezes sinalizar "%1", então o Zelk parou de pedir. No servidor ela fica como estava. O servidor disse: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to unflag "%1", so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>O servidor de e-mail recusou várias vezes tirar a sinalização de "%1", então o Zelk parou de pedir. No servidor ela fica como estava. O servidor disse: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to move "%1", so Zelk stopped asking. On the server it stays where it was. The server said: %2</source>
        <translation>O servidor de e-mail recusou várias vezes mover "%1", então o Zelk parou de pedir. No servidor ela fica onde estava. O servidor disse: %2</translation>
    </message>
    <message>
        <source>PDF, text and Markdown files</source>
        <translation>Arquivos PDF, de texto e Markdown</translation>
    </message>
    <message>
        <source>The meeting panel can&apos;t be kept out of the pictures of this desktop&apos;s screen, so sharing is off.</source>
        <translation>Não é possível manter o painel da reunião fora das imagens da tela desta área de trabalho, então o compartilhamento foi desligado.</translation>
    </message>
    <message>
        <source>The desktop didn&apos;t answer the request for a picture of the screen, so sharing is off.</source>
        <translation>A área de trabalho não respondeu ao pedido de uma imagem da tela, então o compartilhamento foi desligado.</translation>
    </message>
    <message>
        <source>There is no repository at this address. Check the address and that the repository exists.</source>
        <translation>Não há repositório neste endereço. Confira o endereço e se o repositório existe.</translation>
    </message>
    <message>
        <source>The server in this address could not be found. Check the address.</source>
        <translation>O servidor deste endereço não foi encontrado. Confira o endereço.</translation>
    </message>
    <message>
        <source>The server refused the login. Zelk uses the Git login already on this computer: check that it may reach this repository.</source>
        <translation>O servidor recusou o login. O Zelk usa o login do Git que já está neste computador: confira se ele tem acesso a este repositório.</translation>
    </message>
    <message>
        <source>The server could not be reached. Check the connection to the internet, then try again.</source>
        <translation>Não foi possível alcançar o servidor. Confira a conexão com a internet e tente de novo.</translation>
    </message>
    <message>
        <source>ChatGPT or Claude export (*.zip *.json)</source>
        <translation>Exportação do ChatGPT ou do Claude (*.zip *.json)</translation>
    </message>
    <message>
        <source>No file manager answered</source>
        <translation>Nenhum gerenciador de arquivos respondeu</translation>
    </message>
    <message>
        <source>Nothing on this computer shows folders, so the vault can&apos;t be shown. It is in %@.</source>
        <translation>Nada neste computador mostra pastas, então o cofre não pode ser mostrado. Ele está em %@.</translation>
    </message>
    <message>
        <source>No system tray here: New Note, Ctrl+N</source>
        <translation>Sem bandeja do sistema aqui: Nova nota, Ctrl+N</translation>
    </message>
    <message>
        <source>This note is too long to style as you write: it shows as plain text.</source>
        <translation>Esta nota é longa demais para ser formatada enquanto você escreve: ela aparece como texto simples.</translation>
    </message>
</context>
</TS>
