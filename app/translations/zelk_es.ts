<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Catalog</name>
    <message>
        <source>Same as system</source>
        <translation>Igual que el sistema</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Heading 1</source>
        <translation>Encabezado 1</translation>
    </message>
    <message>
        <source>Heading 2</source>
        <translation>Encabezado 2</translation>
    </message>
    <message>
        <source>Heading 3</source>
        <translation>Encabezado 3</translation>
    </message>
    <message>
        <source>Bulleted list</source>
        <translation>Lista con viñetas</translation>
    </message>
    <message>
        <source>Numbered list</source>
        <translation>Lista numerada</translation>
    </message>
    <message>
        <source>Quote</source>
        <translation>Cita</translation>
    </message>
    <message>
        <source>Callout</source>
        <translation>Destacado</translation>
    </message>
    <message>
        <source>Code block</source>
        <translation>Bloque de código</translation>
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
        <translation>Negrita</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Cursiva</translation>
    </message>
    <message>
        <source>Link a note</source>
        <translation>Enlazar una nota</translation>
    </message>
    <message>
        <source>Add a tag</source>
        <translation>Añadir una etiqueta</translation>
    </message>
    <message>
        <source>Today&apos;s date</source>
        <translation>Fecha de hoy</translation>
    </message>
    <message>
        <source>Formats</source>
        <translation>Formatos</translation>
    </message>
    <message>
        <source>Embed a diagram</source>
        <translation>Insertar un diagrama</translation>
    </message>
    <message>
        <source>Create tag “%@”</source>
        <translation>Crear etiqueta “%@”</translation>
    </message>
    <message>
        <source>Create page “%@”</source>
        <translation>Crear página “%@”</translation>
    </message>
    <message>
        <source>@ Link</source>
        <translation>@ Enlace</translation>
    </message>
    <message>
        <source># Tag</source>
        <translation># Etiqueta</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Escribir</translation>
    </message>
    <message>
        <source>Markdown</source>
        <translation>Markdown</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ayer</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Bandeja de entrada</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Proyectos</translation>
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
        <translation>Fuentes</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otros</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Búsqueda</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Weekly Review</source>
        <translation>Revisión semanal</translation>
    </message>
    <message>
        <source>Planner</source>
        <translation>Planificador</translation>
    </message>
    <message>
        <source>Meetings</source>
        <translation>Reuniones</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Diagrams</source>
        <translation>Diagramas</translation>
    </message>
    <message>
        <source>Guides</source>
        <translation>Guías</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Mapa</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>AI &amp; MCP</source>
        <translation>IA y MCP</translation>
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
        <translation>Propuestas</translation>
    </message>
    <message>
        <source>Organization</source>
        <translation>Organización</translation>
    </message>
    <message>
        <source>Context health</source>
        <translation>Salud del contexto</translation>
    </message>
    <message>
        <source>Marketplace</source>
        <translation>Tienda</translation>
    </message>
    <message>
        <source>What it&apos;s for</source>
        <translation>Para qué sirve</translation>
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
        <translation>Plantillas de nota</translation>
    </message>
    <message>
        <source>Themes</source>
        <translation>Temas</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Categorías</translation>
    </message>
    <message>
        <source>Organize</source>
        <translation>Organizar</translation>
    </message>
    <message>
        <source>Writing</source>
        <translation>Escritura</translation>
    </message>
    <message>
        <source>Research</source>
        <translation>Investigación</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Instalado</translation>
    </message>
    <message>
        <source>New skill</source>
        <translation>Nueva habilidad</translation>
    </message>
    <message>
        <source>Cards</source>
        <translation>Tarjetas</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>In use</source>
        <translation>En uso</translation>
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
        <translation>Ver qué dice</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Nothing matches these filters</source>
        <translation>Nada coincide con estos filtros</translation>
    </message>
    <message>
        <source>New note</source>
        <translation>Nueva nota</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Algo salió mal</translation>
    </message>
    <message>
        <source>Zelk is up to date.</source>
        <translation>Zelk está actualizado.</translation>
    </message>
    <message>
        <source>Zelk %1 is available at %2.</source>
        <translation>Zelk %1 está disponible en %2.</translation>
    </message>
    <message>
        <source>The update feed must use a secure (https) address.</source>
        <translation>El feed de actualizaciones debe usar una dirección segura (https).</translation>
    </message>
    <message>
        <source>Could not check for updates: %1</source>
        <translation>No se pudieron buscar actualizaciones: %1</translation>
    </message>
    <message>
        <source>The update signing key of this build is not valid.</source>
        <translation>La clave de firma de actualizaciones de esta versión no es válida.</translation>
    </message>
    <message>
        <source>The update feed's signature is not valid.</source>
        <translation>La firma del feed de actualizaciones no es válida.</translation>
    </message>
    <message>
        <source>The update feed could not be read.</source>
        <translation>No se pudo leer el feed de actualizaciones.</translation>
    </message>
    <message>
        <source>Weekly review </source>
        <translation>Revisión semanal </translation>
    </message>
    <message>
        <source>Review done</source>
        <translation>Revisión terminada</translation>
    </message>
    <message>
        <source>Rename or merge #</source>
        <translation>Renombrar o fusionar #</translation>
    </message>
    <message>
        <source>Every note changes. If the new tag already exists, the two become one.</source>
        <translation>Todas las notas cambian. Si la nueva etiqueta ya existe, las dos se vuelven una.</translation>
    </message>
    <message>
        <source>New tag</source>
        <translation>Nueva etiqueta</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renombrar</translation>
    </message>
    <message numerus="yes">
        <source>%n notes changed</source>
        <translation>
            <numerusform>%n nota cambiada</numerusform>
            <numerusform>%n notas cambiadas</numerusform>
        </translation>
    </message>
    <message>
        <source>Moved to %@</source>
        <translation>Movida a %@</translation>
    </message>
    <message>
        <source>Connect Claude or Codex in AI &amp; MCP first, then try again.</source>
        <translation>Conecta Claude o Codex en IA y MCP primero y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>No answer came back.</source>
        <translation>No llegó ninguna respuesta.</translation>
    </message>
    <message>
        <source>Saved as </source>
        <translation>Guardado como </translation>
    </message>
    <message>
        <source>The file couldn’t be saved.</source>
        <translation>No se pudo guardar el archivo.</translation>
    </message>
    <message>
        <source>Icon for %1</source>
        <translation>Icono de %1</translation>
    </message>
    <message>
        <source>No icon</source>
        <translation>Sin icono</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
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
        <translation>Mostrar más (%1)</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>Ámbar</translation>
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
        <translation>Morado</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Recordatorio</translation>
    </message>
    <message>
        <source>Type a time like 14:30. It rings on the task's due day.</source>
        <translation>Escribe una hora como 14:30. Suena el día de vencimiento de la tarea.</translation>
    </message>
    <message>
        <source>Type the time as HH:MM, like 14:30.</source>
        <translation>Escribe la hora como HH:MM, por ejemplo 14:30.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Search notes</source>
        <translation>Buscar notas</translation>
    </message>
    <message>
        <source>Vault root</source>
        <translation>Raíz de la bóveda</translation>
    </message>
    <message>
        <source>Welcome to Zelk</source>
        <translation>Te damos la bienvenida a Zelk</translation>
    </message>
    <message>
        <source>Zelk keeps your notes as Markdown files in a folder of your own. Choose a folder to start, or start Zelk with one: zelk ~/Notes</source>
        <translation>Zelk guarda tus notas como archivos Markdown en una carpeta tuya. Elige una carpeta para empezar, o abre Zelk con una: zelk ~/Notas</translation>
    </message>
    <message>
        <source>Open Folder…</source>
        <translation>Abrir carpeta…</translation>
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
        <translation>Alejar</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Acercar</translation>
    </message>
    <message>
        <source>Fit to screen</source>
        <translation>Ajustar a la pantalla</translation>
    </message>
    <message>
        <source>%lld%</source>
        <translation>%lld %</translation>
    </message>
    <message numerus="yes">
        <source>%n subjects</source>
        <translation>
            <numerusform>%n tema</numerusform>
            <numerusform>%n temas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n connections</source>
        <translation>
            <numerusform>%n conexión</numerusform>
            <numerusform>%n conexiones</numerusform>
        </translation>
    </message>
    <message>
        <source>Select a subject to see what it connects to. Drag to move around, and pinch or use the buttons to zoom.</source>
        <translation>Selecciona un tema para ver con qué se conecta. Arrastra para moverte y pellizca o usa los botones para el zoom.</translation>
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
        <translation>Conectado con</translation>
    </message>
    <message>
        <source>Nothing links here yet</source>
        <translation>Aún no hay nada enlazado aquí</translation>
    </message>
    <message>
        <source>Open %@</source>
        <translation>Abrir %@</translation>
    </message>
    <message>
        <source>Your map grows as projects, areas and topics link up</source>
        <translation>Tu mapa crece a medida que proyectos, áreas y temas se enlazan</translation>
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
        <translation>Guardadas en los últimos 15 días</translation>
    </message>
    <message>
        <source>Nothing saved yet. New notes will show up here.</source>
        <translation>Aún no hay nada guardado. Las notas nuevas aparecerán aquí.</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Carpetas</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Recientes</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Yo</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Otros</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>Transcripción</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>Email from </source>
        <translation>Correo de </translation>
    </message>
    <message>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Open email</source>
        <translation>Abrir correo</translation>
    </message>
    <message>
        <source>There is no default calendar.</source>
        <translation>No hay un calendario predeterminado.</translation>
    </message>
    <message>
        <source>The calendar %1 does not answer.</source>
        <translation>El calendario %1 no responde.</translation>
    </message>
    <message>
        <source>Attachment</source>
        <translation>Adjunto</translation>
    </message>
    <message>
        <source>The mail server refused: %1</source>
        <translation>El servidor de correo rechazó: %1</translation>
    </message>
    <message>
        <source>Zelk couldn't reach the mail server.</source>
        <translation>Zelk no pudo conectar con el servidor de correo.</translation>
    </message>
    <message>
        <source>The mail server closed the connection.</source>
        <translation>El servidor de correo cerró la conexión.</translation>
    </message>
    <message>
        <source>The mail server took too long to answer.</source>
        <translation>El servidor de correo tardó demasiado en responder.</translation>
    </message>
    <message>
        <source>The address or password wasn't accepted. Check that it's an app password, not your main one.</source>
        <translation>No se aceptó la dirección o la contraseña. Comprueba que sea una contraseña de aplicación, no la principal.</translation>
    </message>
    <message>
        <source>Zelk only sends passwords over an encrypted connection.</source>
        <translation>Zelk solo envía contraseñas por una conexión cifrada.</translation>
    </message>
    <message>
        <source>This account's password is missing. Connect it again.</source>
        <translation>Falta la contraseña de esta cuenta. Vuelve a conectarla.</translation>
    </message>
    <message>
        <source>This account has no folder for that.</source>
        <translation>Esta cuenta no tiene una carpeta para eso.</translation>
    </message>
    <message>
        <source>Zelk needs the microphone. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>Zelk necesita el micrófono. Revisa la configuración de sonido.</translation>
    </message>
    <message>
        <source>Zelk needs Screen &amp; System Audio Recording to hear the call. Turn it on in System Settings, then open Zelk again.</source>
        <translation>Zelk no puede oír el sonido de la llamada. Revisa la configuración de sonido.</translation>
    </message>
    <message>
        <source>This Mac can't transcribe that language.</source>
        <translation>Esta computadora no puede transcribir ese idioma.</translation>
    </message>
    <message>
        <source>No display was found to capture.</source>
        <translation>No se encontró ninguna pantalla para capturar.</translation>
    </message>
    <message>
        <source>Meeting</source>
        <translation>Reunión</translation>
    </message>
    <message>
        <source>Zelk stopped hearing the microphone.</source>
        <translation>Zelk dejó de oír el micrófono.</translation>
    </message>
    <message>
        <source>Zelk stopped hearing the call.</source>
        <translation>Zelk dejó de oír la llamada.</translation>
    </message>
    <message>
        <source>An earlier meeting's transcript couldn't be saved yet. Zelk will try again.</source>
        <translation>La transcripción de una reunión anterior aún no se pudo guardar. Zelk lo intentará de nuevo.</translation>
    </message>
    <message>
        <source>%1 isn't ready. Check the AI &amp; MCP screen.</source>
        <translation>%1 no está listo. Revisa la pantalla IA y MCP.</translation>
    </message>
    <message>
        <source>Action items are waiting in Meetings.</source>
        <translation>Hay tareas pendientes en Reuniones.</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tareas</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>Mañana</translation>
    </message>
    <message>
        <source>Edit task</source>
        <translation>Editar tarea</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Tarea</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fecha límite</translation>
    </message>
    <message>
        <source>Remove task?</source>
        <translation>¿Quitar la tarea?</translation>
    </message>
    <message>
        <source>This deletes the line “%1” from %2. The Trash won't have it.</source>
        <translation>Esto borra la línea “%1” de %2. No irá a la Papelera.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>To do</source>
        <translation>Por hacer</translation>
    </message>
    <message>
        <source>Doing</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Areas you haven't touched in 30 days</source>
        <translation>Áreas que no tocas desde hace 30 días</translation>
    </message>
    <message>
        <source>%@, about 20 minutes</source>
        <translation>%@, unos 20 minutos</translation>
    </message>
    <message>
        <source>%@, and %@.</source>
        <translation>%@, y %@.</translation>
    </message>
    <message>
        <source>%lld min read</source>
        <translation>%lld min de lectura</translation>
    </message>
    <message numerus="yes">
        <source>%n notes are waiting</source>
        <translation>
            <numerusform>%n nota está esperando</numerusform>
            <numerusform>%n notas están esperando</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n projects have gone quiet</source>
        <translation>
            <numerusform>%n proyecto se ha quedado quieto</numerusform>
            <numerusform>%n proyectos se han quedado quietos</numerusform>
        </translation>
    </message>
    <message>
        <source>%lld to sort</source>
        <translation>%lld por ordenar</translation>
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
        <translation>Predeterminado de la cuenta (%@)</translation>
    </message>
    <message>
        <source>Account default</source>
        <translation>Predeterminado de la cuenta</translation>
    </message>
    <message>
        <source>All areas are recent.</source>
        <translation>Todas las áreas están al día.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apariencia</translation>
    </message>
    <message>
        <source>Apple speech recognition, on this Mac. Nothing leaves it.</source>
        <translation>Reconocimiento de voz en el propio equipo, en este ordenador. Nada sale de él.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Captura</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Connections</source>
        <translation>Conexiones</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguna</translation>
    </message>
    <message>
        <source>Has a description</source>
        <translation>Tiene una descripción</translation>
    </message>
    <message>
        <source>Open description</source>
        <translation>Abrir descripción</translation>
    </message>
    <message>
        <source>Open source note</source>
        <translation>Abrir nota de origen</translation>
    </message>
    <message>
        <source>Add description</source>
        <translation>Añadir descripción</translation>
    </message>
    <message>
        <source>Open note</source>
        <translation>Abrir nota</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Next week</source>
        <translation>La próxima semana</translation>
    </message>
    <message>
        <source>Pick a date</source>
        <translation>Elegir una fecha</translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Sin fecha</translation>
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
        <translation>Elegir una hora</translation>
    </message>
    <message>
        <source>No reminder</source>
        <translation>Sin recordatorio</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Remove time</source>
        <translation>Quitar la hora</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Prioridad</translation>
    </message>
    <message>
        <source>Remove task</source>
        <translation>Quitar la tarea</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>Fetch titles of pasted links</source>
        <translation>Obtener títulos de enlaces pegados</translation>
    </message>
    <message>
        <source>Follows macOS</source>
        <translation>Sigue al sistema</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Good afternoon</source>
        <translation>Buenas tardes</translation>
    </message>
    <message>
        <source>Good evening</source>
        <translation>Buenas noches</translation>
    </message>
    <message>
        <source>Good morning</source>
        <translation>Buenos días</translation>
    </message>
    <message>
        <source>Help during the call and the summary</source>
        <translation>Ayuda durante la llamada y el resumen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Learn the method</source>
        <translation>Aprende el método</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Gestionar</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Bandeja del sistema</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Nueva nota</translation>
    </message>
    <message>
        <source>Next review</source>
        <translation>Próxima revisión</translation>
    </message>
    <message>
        <source>Next steps and replies</source>
        <translation>Próximos pasos y respuestas</translation>
    </message>
    <message>
        <source>No notes yet</source>
        <translation>Aún no hay notas</translation>
    </message>
    <message>
        <source>No notes yet.</source>
        <translation>Aún no hay notas.</translation>
    </message>
    <message>
        <source>Not a vault</source>
        <translation>No es una bóveda</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>No conectado</translation>
    </message>
    <message>
        <source>%1 is turned off. You can turn it on in Settings.</source>
        <translation>%1 está desactivado. Puedes activarlo en Ajustes.</translation>
    </message>
    <message>
        <source>%1 isn't installed on this Mac.</source>
        <translation>%1 no está instalado en este equipo.</translation>
    </message>
    <message>
        <source>%1 isn't signed in. Run `%2` in Terminal, then come back.</source>
        <translation>%1 no tiene la sesión iniciada. Ejecuta `%2` en una terminal y luego vuelve.</translation>
    </message>
    <message>
        <source>Added to “%1”</source>
        <translation>Añadió a “%1”</translation>
    </message>
    <message>
        <source>Ask about your notes</source>
        <translation>Pregunta sobre tus notas</translation>
    </message>
    <message>
        <source>Ask your notes</source>
        <translation>Pregunta a tus notas</translation>
    </message>
    <message>
        <source>Change what it can do</source>
        <translation>Cambiar lo que puede hacer</translation>
    </message>
    <message>
        <source>Chats</source>
        <translation>Chats</translation>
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
        <translation>Creó “%1”</translation>
    </message>
    <message>
        <source>Delete chat</source>
        <translation>Eliminar chat</translation>
    </message>
    <message>
        <source>Delete this chat?</source>
        <translation>¿Eliminar este chat?</translation>
    </message>
    <message>
        <source>Filed “%1”</source>
        <translation>Archivó “%1”</translation>
    </message>
    <message>
        <source>It's removed from Zelk for good. Your notes aren't touched.</source>
        <translation>Se elimina de Zelk para siempre. Tus notas no se tocan.</translation>
    </message>
    <message>
        <source>Looked through the vault</source>
        <translation>Revisó la bóveda</translation>
    </message>
    <message>
        <source>New chat</source>
        <translation>Nuevo chat</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>No instalado</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Sin sesión iniciada</translation>
    </message>
    <message>
        <source>Nothing has gone quiet.</source>
        <translation>Nada se ha quedado quieto.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Activado</translation>
    </message>
    <message>
        <source>Open Zelk to set up your vault first</source>
        <translation>Abre Zelk para configurar tu bóveda primero</translation>
    </message>
    <message>
        <source>Open Zelk</source>
        <translation>Abrir Zelk</translation>
    </message>
    <message>
        <source>Quick capture</source>
        <translation>Captura rápida</translation>
    </message>
    <message numerus="yes">
        <source>Quiet for %n days</source>
        <translation>
            <numerusform>Quieto desde hace %n día</numerusform>
            <numerusform>Quieto desde hace %n días</numerusform>
        </translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Reading, search, notes and filing</source>
        <translation>Lectura, búsqueda, notas y archivo</translation>
    </message>
    <message>
        <source>Recent notes</source>
        <translation>Notas recientes</translation>
    </message>
    <message>
        <source>Same as the chat (%@)</source>
        <translation>Igual que el chat (%@)</translation>
    </message>
    <message>
        <source>Saved to Inbox as Markdown</source>
        <translation>Se guarda en la Bandeja de entrada en Markdown</translation>
    </message>
    <message>
        <source>Send to Inbox</source>
        <translation>Enviar a la Bandeja de entrada</translation>
    </message>
    <message>
        <source>Short lessons with something to try. Zelk handles the upkeep; these explain why it works.</source>
        <translation>Lecciones cortas con algo para probar. Zelk se encarga del mantenimiento; estas explican por qué funciona.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Stalled projects</source>
        <translation>Proyectos estancados</translation>
    </message>
    <message>
        <source>Start here</source>
        <translation>Empieza aquí</translation>
    </message>
    <message>
        <source>Start screen</source>
        <translation>Pantalla de inicio</translation>
    </message>
    <message>
        <source>Start triage</source>
        <translation>Empezar a ordenar</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Domingo</translation>
    </message>
    <message>
        <source>Transcription</source>
        <translation>Transcripción</translation>
    </message>
    <message>
        <source>Note title</source>
        <translation>Título de la nota</translation>
    </message>
    <message>
        <source>Read “%1”</source>
        <translation>Leyó “%1”</translation>
    </message>
    <message>
        <source>Save as note</source>
        <translation>Guardar como nota</translation>
    </message>
    <message>
        <source>Save to %1</source>
        <translation>Guardar en %1</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Guardado en %1</translation>
    </message>
    <message>
        <source>Searched “%1”</source>
        <translation>Buscó “%1”</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Stopped before answering.</source>
        <translation>Se detuvo antes de responder.</translation>
    </message>
    <message>
        <source>Summarize “%1”</source>
        <translation>Resume “%1”</translation>
    </message>
    <message>
        <source>Thinking…</source>
        <translation>Pensando…</translation>
    </message>
    <message>
        <source>This note wasn't found in the vault.</source>
        <translation>Esta nota no se encontró en la bóveda.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Turned off</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Actualizaciones</translation>
    </message>
    <message>
        <source>Vault found</source>
        <translation>Bóveda encontrada</translation>
    </message>
    <message>
        <source>Vault</source>
        <translation>Bóveda</translation>
    </message>
    <message>
        <source>Weekly review</source>
        <translation>Revisión semanal</translation>
    </message>
    <message>
        <source>What the AI can do</source>
        <translation>Lo que puede hacer la IA</translation>
    </message>
    <message>
        <source>Zelk opens the page to read its title.</source>
        <translation>Zelk abre la página para leer su título.</translation>
    </message>
    <message>
        <source>Zelk</source>
        <translation>Zelk</translation>
    </message>
    <message>
        <source>default</source>
        <translation>predeterminado</translation>
    </message>
    <message>
        <source>Use my skill “%1”: read it with read_skill and follow it.</source>
        <translation>Usa mi habilidad “%1”: léela con read_skill y síguela.</translation>
    </message>
    <message>
        <source>Uses the %1 account on this Mac. What you ask and the notes it reads go to %2.</source>
        <translation>Usa la cuenta de %1 en este equipo. Lo que preguntas y las notas que lee van a %2.</translation>
    </message>
    <message>
        <source>What did I work on this week?</source>
        <translation>¿En qué trabajé esta semana?</translation>
    </message>
    <message>
        <source>What you ask stays here, so you can come back to it.</source>
        <translation>Lo que preguntas se queda aquí para que puedas volver a ello.</translation>
    </message>
    <message>
        <source>Which projects have gone quiet?</source>
        <translation>¿Qué proyectos se han quedado parados?</translation>
    </message>
    <message>
        <source>Where does this go?</source>
        <translation>¿Dónde va esto?</translation>
    </message>
    <message>
        <source>Pick the folder for each card.</source>
        <translation>Elige la carpeta de cada tarjeta.</translation>
    </message>
    <message>
        <source>All sorted</source>
        <translation>Todo ordenado</translation>
    </message>
    <message>
        <source>Almost. Think about when you&apos;d use it.</source>
        <translation>Casi. Piensa en cuándo lo usarías.</translation>
    </message>
    <message>
        <source>Catch the ideas</source>
        <translation>Atrapa las ideas</translation>
    </message>
    <message>
        <source>Click each thought before it floats away.</source>
        <translation>Haz clic en cada pensamiento antes de que se escape.</translation>
    </message>
    <message>
        <source>All safe. Sorting can wait.</source>
        <translation>Todo a salvo. Ordenar puede esperar.</translation>
    </message>
    <message>
        <source>Run a review</source>
        <translation>Haz una revisión</translation>
    </message>
    <message>
        <source>Tick each part and watch the clock.</source>
        <translation>Marca cada parte y mira el reloj.</translation>
    </message>
    <message>
        <source>That&apos;s the whole review. See you next Sunday.</source>
        <translation>Esa es toda la revisión. Hasta el próximo domingo.</translation>
    </message>
    <message>
        <source>%lld min</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>Find what matters</source>
        <translation>Encuentra lo que importa</translation>
    </message>
    <message>
        <source>Click the two sentences worth bolding.</source>
        <translation>Haz clic en las dos frases que merecen negrita.</translation>
    </message>
    <message>
        <source>That&apos;s a detail. What would you want to find in a year?</source>
        <translation>Eso es un detalle. ¿Qué querrías encontrar dentro de un año?</translation>
    </message>
    <message>
        <source>Now the note says it in one line.</source>
        <translation>Ahora la nota lo dice en una línea.</translation>
    </message>
    <message>
        <source>Step %lld of %lld</source>
        <translation>Paso %lld de %lld</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>You got it</source>
        <translation>Lo lograste</translation>
    </message>
    <message>
        <source>Try it in Zelk</source>
        <translation>Pruébalo en Zelk</translation>
    </message>
    <message>
        <source>Next: %@</source>
        <translation>Siguiente: %@</translation>
    </message>
    <message>
        <source>All guides</source>
        <translation>Todas las guías</translation>
    </message>
    <message>
        <source>Call link</source>
        <translation>Enlace de la llamada</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Día</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Semana</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mes</translation>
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
            <numerusform>%n tarea abierta</numerusform>
            <numerusform>%n tareas abiertas</numerusform>
        </translation>
    </message>
    <message>
        <source>All projects</source>
        <translation>Todos los proyectos</translation>
    </message>
    <message>
        <source>Add a task to the selected day</source>
        <translation>Añade una tarea al día elegido</translation>
    </message>
    <message>
        <source>Add a task. Tags like #due/2026-11-05 work too.</source>
        <translation>Añade una tarea. También sirven etiquetas como #due/2026-11-05.</translation>
    </message>
    <message>
        <source>No tasks yet. Add one above, or type - [ ] in any note.</source>
        <translation>Aún no hay tareas. Añade una arriba o escribe - [ ] en cualquier nota.</translation>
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
        <translation>Nada vence este día</translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation>Mes anterior</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Mes siguiente</translation>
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
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Edited</source>
        <translation>Editada</translation>
    </message>
    <message>
        <source>Nothing found</source>
        <translation>No se encontró nada</translation>
    </message>
    <message>
        <source>Select (V)</source>
        <translation>Seleccionar (V)</translation>
    </message>
    <message>
        <source>Rectangle (R)</source>
        <translation>Rectángulo (R)</translation>
    </message>
    <message>
        <source>Ellipse (O)</source>
        <translation>Elipse (O)</translation>
    </message>
    <message>
        <source>Diamond (D)</source>
        <translation>Rombo (D)</translation>
    </message>
    <message>
        <source>Sticky note (S)</source>
        <translation>Nota adhesiva (S)</translation>
    </message>
    <message>
        <source>Text (T)</source>
        <translation>Texto (T)</translation>
    </message>
    <message>
        <source>Pen (P)</source>
        <translation>Lápiz (P)</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etiqueta</translation>
    </message>
    <message>
        <source>Curved or straight</source>
        <translation>Curva o recta</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Flecha</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplicar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Drag to connect</source>
        <translation>Arrastra para conectar</translation>
    </message>
    <message>
        <source>other version</source>
        <translation>otra versión</translation>
    </message>
    <message>
        <source>This diagram changed outside Zelk. Both versions were kept.</source>
        <translation>Este diagrama cambió fuera de Zelk. Se conservaron las dos versiones.</translation>
    </message>
    <message>
        <source>Your changes were kept in “%@”.</source>
        <translation>Tus cambios se guardaron en “%@”.</translation>
    </message>
    <message>
        <source>This file isn&apos;t a diagram Zelk can read, so it was left as it is.</source>
        <translation>Este archivo no es un diagrama que Zelk pueda leer, así que se dejó como estaba.</translation>
    </message>
    <message>
        <source>Flows and maps saved as .canvas files, which also open in Obsidian.</source>
        <translation>Flujos y mapas guardados como archivos .canvas, que también se abren en Obsidian.</translation>
    </message>
    <message>
        <source>New diagram</source>
        <translation>Nuevo diagrama</translation>
    </message>
    <message>
        <source>No diagrams yet</source>
        <translation>Aún no hay diagramas</translation>
    </message>
    <message>
        <source>Remove diagram</source>
        <translation>Quitar diagrama</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Crear</translation>
    </message>
    <message>
        <source>Rename “%@”</source>
        <translation>Renombrar “%@”</translation>
    </message>
    <message>
        <source>Remove diagram?</source>
        <translation>¿Quitar el diagrama?</translation>
    </message>
    <message>
        <source>“%@” goes to the Trash, so you can still get it back.</source>
        <translation>“%@” va a la Papelera, así que aún puedes recuperarlo.</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Mover a la Papelera</translation>
    </message>
    <message numerus="yes">
        <source>%n waiting on you</source>
        <translation>
            <numerusform>%n esperando por ti</numerusform>
            <numerusform>%n esperando por ti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n suggestions</source>
        <translation>
            <numerusform>%n sugerencia</numerusform>
            <numerusform>%n sugerencias</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tasks to do</source>
        <translation>
            <numerusform>%n tarea por hacer</numerusform>
            <numerusform>%n tareas por hacer</numerusform>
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
            <numerusform>%n reunión</numerusform>
            <numerusform>%n reuniones</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing planned</source>
        <translation>Nada planeado</translation>
    </message>
    <message>
        <source>in %1 min</source>
        <translation>en %1 min</translation>
    </message>
    <message>
        <source>in %1 h %2 min</source>
        <translation>en %1 h %2 min</translation>
    </message>
    <message>
        <source>in %1 h</source>
        <translation>en %1 h</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1h</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1d</source>
        <translation>%1 d</translation>
    </message>
    <message numerus="yes">
        <source>%n days late</source>
        <translation>
            <numerusform>%n día de retraso</numerusform>
            <numerusform>%n días de retraso</numerusform>
        </translation>
    </message>
    <message>
        <source>Transcript saved</source>
        <translation>Transcripción guardada</translation>
    </message>
    <message>
        <source>Summary ready</source>
        <translation>Resumen listo</translation>
    </message>
    <message>
        <source>Happening now</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Mostrar menos</translation>
    </message>
    <message>
        <source>Show %1 more</source>
        <translation>Mostrar %1 más</translation>
    </message>
    <message>
        <source>Your tasks</source>
        <translation>Tus tareas</translation>
    </message>
    <message>
        <source>Open Tasks</source>
        <translation>Abrir Tareas</translation>
    </message>
    <message>
        <source>Add a task for today</source>
        <translation>Añadir una tarea para hoy</translation>
    </message>
    <message>
        <source>Nothing due this week</source>
        <translation>Nada vence esta semana</translation>
    </message>
    <message>
        <source>Nothing due today</source>
        <translation>Nada vence hoy</translation>
    </message>
    <message>
        <source>%1, %2 – %3</source>
        <translation>%1, %2 – %3</translation>
    </message>
    <message>
        <source>With %1</source>
        <translation>Con %1</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Ahora</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>See all</source>
        <translation>Ver todo</translation>
    </message>
    <message>
        <source>See your appointments here too</source>
        <translation>Ve aquí también tus citas</translation>
    </message>
    <message>
        <source>No meetings this week</source>
        <translation>Sin reuniones esta semana</translation>
    </message>
    <message>
        <source>No meetings today</source>
        <translation>Sin reuniones hoy</translation>
    </message>
    <message>
        <source>Needs you</source>
        <translation>Te necesita</translation>
    </message>
    <message>
        <source>Open Mail</source>
        <translation>Abrir Correo</translation>
    </message>
    <message>
        <source>Add your email to see who is waiting on you</source>
        <translation>Añade tu correo para ver quién espera tu respuesta</translation>
    </message>
    <message>
        <source>Add email</source>
        <translation>Añadir correo</translation>
    </message>
    <message>
        <source>No one is waiting on you</source>
        <translation>Nadie espera tu respuesta</translation>
    </message>
    <message>
        <source>No subject</source>
        <translation>Sin asunto</translation>
    </message>
    <message>
        <source>Flagged</source>
        <translation>Marcado</translation>
    </message>
    <message>
        <source>Suggested</source>
        <translation>Sugerido</translation>
    </message>
    <message>
        <source>Review all</source>
        <translation>Revisar todo</translation>
    </message>
    <message>
        <source>Approve</source>
        <translation>Aprobar</translation>
    </message>
    <message>
        <source>Open Inbox</source>
        <translation>Abrir la bandeja</translation>
    </message>
    <message>
        <source>Nothing to sort</source>
        <translation>Nada que ordenar</translation>
    </message>
    <message>
        <source>Daily note</source>
        <translation>Nota diaria</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>%1h %2m</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>starts in %1 min</source>
        <translation>empieza en %1 min</translation>
    </message>
    <message>
        <source>starts in %1 h</source>
        <translation>empieza en %1 h</translation>
    </message>
    <message>
        <source>starts in %1 h %2 min</source>
        <translation>empieza en %1 h %2 min</translation>
    </message>
    <message>
        <source>starts in %1 days</source>
        <translation>empieza en %1 días</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 y %2 más</translation>
    </message>
    <message>
        <source>Today, %1</source>
        <translation>Hoy, %1</translation>
    </message>
    <message>
        <source>Tomorrow, %1</source>
        <translation>Mañana, %1</translation>
    </message>
    <message>
        <source>Yesterday, %1</source>
        <translation>Ayer, %1</translation>
    </message>
    <message>
        <source>Brief ready</source>
        <translation>Informe listo</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>What's this meeting about?</source>
        <translation>¿De qué trata esta reunión?</translation>
    </message>
    <message>
        <source>Prepare a brief</source>
        <translation>Preparar un informe</translation>
    </message>
    <message>
        <source>Start transcribing</source>
        <translation>Empezar a transcribir</translation>
    </message>
    <message>
        <source>New meeting</source>
        <translation>Nueva reunión</translation>
    </message>
    <message>
        <source>Tell the people on the call that you're transcribing. Speech is turned into text on this Mac; it only goes to your AI when you ask, turn on Suggest, or end the meeting.</source>
        <translation>Avisa a las personas de la llamada de que estás transcribiendo. La voz se convierte en texto en este ordenador; solo llega a tu IA cuando lo pides, activas Sugerir o terminas la reunión.</translation>
    </message>
    <message>
        <source>People</source>
        <translation>Personas</translation>
    </message>
    <message>
        <source>Brief for %1</source>
        <translation>Informe para %1</translation>
    </message>
    <message>
        <source>Brief before the meeting</source>
        <translation>Informe antes de la reunión</translation>
    </message>
    <message>
        <source>Prepare again</source>
        <translation>Preparar de nuevo</translation>
    </message>
    <message>
        <source>Prepared by your AI from your notes, tasks and email</source>
        <translation>Preparado por tu IA a partir de tus notas, tareas y correo</translation>
    </message>
    <message>
        <source>Reading your notes and email about this meeting…</source>
        <translation>Leyendo tus notas y correos sobre esta reunión…</translation>
    </message>
    <message>
        <source>Your AI reads what your notes, tasks and email say about this meeting, and tells you what they want, what you owe and what to ask.</source>
        <translation>Tu IA lee lo que tus notas, tareas y correos dicen de esta reunión y te cuenta qué quieren, qué debes y qué preguntar.</translation>
    </message>
    <message>
        <source>Prepare brief</source>
        <translation>Preparar informe</translation>
    </message>
    <message>
        <source>Left from %@</source>
        <translation>Pendiente desde %@</translation>
    </message>
    <message numerus="yes">
        <source>%n people</source>
        <translation>
            <numerusform>%n persona</numerusform>
            <numerusform>%n personas</numerusform>
        </translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Unirse</translation>
    </message>
    <message>
        <source>New task</source>
        <translation>Nueva tarea</translation>
    </message>
    <message>
        <source>Backlog</source>
        <translation>Pendientes</translation>
    </message>
    <message>
        <source>Add to backlog</source>
        <translation>Añadir a pendientes</translation>
    </message>
    <message>
        <source>Tasks without a day land here, along with what wasn't finished.</source>
        <translation>Las tareas sin día llegan aquí, junto con lo que no se terminó.</translation>
    </message>
    <message>
        <source>Hide Saturdays and Sundays</source>
        <translation>Ocultar sábados y domingos</translation>
    </message>
    <message>
        <source>Work hours per day: %lld</source>
        <translation>Horas de trabajo al día: %lld</translation>
    </message>
    <message>
        <source>Previous day</source>
        <translation>Día anterior</translation>
    </message>
    <message>
        <source>Previous week</source>
        <translation>Semana anterior</translation>
    </message>
    <message>
        <source>Next day</source>
        <translation>Día siguiente</translation>
    </message>
    <message>
        <source>Planner settings</source>
        <translation>Ajustes del planificador</translation>
    </message>
    <message>
        <source>See your appointments here, and drag tasks to set their time.</source>
        <translation>Consulta aquí tus citas y arrastra tareas para fijar su hora.</translation>
    </message>
    <message>
        <source>Connect your calendar</source>
        <translation>Conectar tu calendario</translation>
    </message>
    <message>
        <source>Allow calendar access for Zelk in System Settings.</source>
        <translation>Ningún servicio de calendario respondió. Zelk usa Evolution Data Server; añade cuentas de calendario en los ajustes del sistema.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Abrir ajustes del sistema</translation>
    </message>
    <message>
        <source>Read access</source>
        <translation>Acceso de lectura</translation>
    </message>
    <message>
        <source>Write access</source>
        <translation>Acceso de escritura</translation>
    </message>
    <message>
        <source>Read notes</source>
        <translation>Leer notas</translation>
    </message>
    <message>
        <source>Search the vault</source>
        <translation>Buscar en la bóveda</translation>
    </message>
    <message>
        <source>Create notes</source>
        <translation>Crear notas</translation>
    </message>
    <message>
        <source>Create projects, areas and topics</source>
        <translation>Crear proyectos, áreas y temas</translation>
    </message>
    <message>
        <source>Add to existing notes</source>
        <translation>Añadir a notas existentes</translation>
    </message>
    <message>
        <source>Move notes</source>
        <translation>Mover notas</translation>
    </message>
    <message>
        <source>Edit and rename notes</source>
        <translation>Editar y renombrar notas</translation>
    </message>
    <message>
        <source>Manage tasks</source>
        <translation>Gestionar tareas</translation>
    </message>
    <message>
        <source>Create and edit diagrams</source>
        <translation>Crear y editar diagramas</translation>
    </message>
    <message>
        <source>Rename and move folders</source>
        <translation>Renombrar y mover carpetas</translation>
    </message>
    <message>
        <source>Sync the vault</source>
        <translation>Sincronizar la bóveda</translation>
    </message>
    <message>
        <source>Sends your vault to its repository</source>
        <translation>Envía tu bóveda a su repositorio</translation>
    </message>
    <message>
        <source>Read email</source>
        <translation>Leer correos</translation>
    </message>
    <message>
        <source>Read access to your stored mail</source>
        <translation>Acceso de lectura a tu correo guardado</translation>
    </message>
    <message>
        <source>Write email drafts</source>
        <translation>Escribir borradores de correo</translation>
    </message>
    <message>
        <source>Only you can send them</source>
        <translation>Solo tú puedes enviarlos</translation>
    </message>
    <message>
        <source>Organize email</source>
        <translation>Organizar el correo</translation>
    </message>
    <message>
        <source>Mark, archive and delete</source>
        <translation>Marcar, archivar y eliminar</translation>
    </message>
    <message>
        <source>Zelk moved. Reconnect so Claude can find it.</source>
        <translation>Zelk cambió de lugar. Vuelve a conectar para que Claude lo encuentre.</translation>
    </message>
    <message>
        <source>Claude Desktop and Claude Code can use your vault.</source>
        <translation>Claude Desktop y Claude Code pueden usar tu bóveda.</translation>
    </message>
    <message>
        <source>Claude Code can use your vault.</source>
        <translation>Claude Code puede usar tu bóveda.</translation>
    </message>
    <message>
        <source>Claude Desktop can use your vault.</source>
        <translation>Claude Desktop puede usar tu bóveda.</translation>
    </message>
    <message>
        <source>Zelk's MCP server gives Claude access to your vault. Installed in one click.</source>
        <translation>El servidor MCP de Zelk da a Claude acceso a tu bóveda. Se instala con un clic.</translation>
    </message>
    <message>
        <source>Connect to Claude</source>
        <translation>Conectar con Claude</translation>
    </message>
    <message>
        <source>Needs reconnecting</source>
        <translation>Hay que volver a conectar</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Volver a conectar</translation>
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
        <translation>Conectar otra app de IA</translation>
    </message>
    <message>
        <source>In the app's MCP settings, add a STDIO server with these values. It needs to run on this Mac.</source>
        <translation>En los ajustes de MCP de la app, añade un servidor STDIO con estos valores. Tiene que ejecutarse en este ordenador.</translation>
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
        <translation>Para apps que usan un archivo de ajustes</translation>
    </message>
    <message>
        <source>How much the AI asks first</source>
        <translation>Cuánto pregunta antes la IA</translation>
    </message>
    <message>
        <source>Ask for everything</source>
        <translation>Preguntar todo</translation>
    </message>
    <message>
        <source>Every change waits for you.</source>
        <translation>Cada cambio te espera.</translation>
    </message>
    <message>
        <source>Ask for important changes</source>
        <translation>Preguntar en los cambios importantes</translation>
    </message>
    <message>
        <source>New notes go through. Changes to what exists wait.</source>
        <translation>Las notas nuevas pasan. Los cambios en lo que existe esperan.</translation>
    </message>
    <message>
        <source>Act and let me undo</source>
        <translation>Actuar y dejarme deshacer</translation>
    </message>
    <message>
        <source>Nothing waits. You can undo here.</source>
        <translation>Nada espera. Puedes deshacer aquí.</translation>
    </message>
    <message>
        <source>Rules for the AI</source>
        <translation>Reglas para la IA</translation>
    </message>
    <message numerus="yes">
        <source>AGENTS.md, %n rules</source>
        <translation>
            <numerusform>AGENTS.md, %n regla</numerusform>
            <numerusform>AGENTS.md, %n reglas</numerusform>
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
        <translation># Reglas para la IA

- Pregunta antes de archivar cualquier cosa en Archivo.
</translation>
    </message>
    <message>
        <source>Recent AI actions</source>
        <translation>Acciones recientes de la IA</translation>
    </message>
    <message>
        <source>Read “%@”</source>
        <translation>Leyó “%@”</translation>
    </message>
    <message>
        <source>Searched “%@”</source>
        <translation>Buscó “%@”</translation>
    </message>
    <message>
        <source>Filed “%@”</source>
        <translation>Archivó “%@”</translation>
    </message>
    <message>
        <source>Created “%@”</source>
        <translation>Creó “%@”</translation>
    </message>
    <message>
        <source>Added to “%@”</source>
        <translation>Añadió a “%@”</translation>
    </message>
    <message>
        <source>Edited “%@”</source>
        <translation>Editó “%@”</translation>
    </message>
    <message>
        <source>Renamed “%@”</source>
        <translation>Renombró “%@”</translation>
    </message>
    <message>
        <source>Moved “%@”</source>
        <translation>Movió “%@”</translation>
    </message>
    <message>
        <source>Moved “%@” to Trash</source>
        <translation>Movió “%@” a la Papelera</translation>
    </message>
    <message>
        <source>Synced “%@”</source>
        <translation>Sincronizó “%@”</translation>
    </message>
    <message>
        <source>Drafted the email “%@”</source>
        <translation>Redactó el borrador del correo “%@”</translation>
    </message>
    <message>
        <source>Changed the email “%@”</source>
        <translation>Cambió el correo “%@”</translation>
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
        <translation>A %@, %@</translation>
    </message>
    <message>
        <source>In %@, %@</source>
        <translation>En %@, %@</translation>
    </message>
    <message>
        <source>Nothing yet. What Claude does in your vault shows up here.</source>
        <translation>Nada todavía. Lo que Claude hace en tu bóveda aparece aquí.</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Deshecho</translation>
    </message>
    <message>
        <source>Claude wasn't found</source>
        <translation>No se encontró Claude</translation>
    </message>
    <message>
        <source>Install Claude Desktop or Claude Code, then connect again.</source>
        <translation>Instala Claude Code y vuelve a conectar.</translation>
    </message>
    <message>
        <source>Almost there</source>
        <translation>Ya casi</translation>
    </message>
    <message>
        <source>Quit and reopen Claude Desktop so it picks up Zelk.</source>
        <translation>Cierra y vuelve a abrir Claude Desktop para que reconozca Zelk.</translation>
    </message>
    <message>
        <source>Past</source>
        <translation>Pasadas</translation>
    </message>
    <message>
        <source>See what's coming up and start listening from it. Zelk reads the Calendar app on this Mac.</source>
        <translation>Mira lo que viene y empieza a escuchar desde ahí. Zelk lee el calendario de este ordenador.</translation>
    </message>
    <message>
        <source>Calendar access is off. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>Ningún servicio de calendario respondió. Zelk usa Evolution Data Server; añade cuentas de calendario en los ajustes del sistema.</translation>
    </message>
    <message>
        <source>Nothing on your calendar in the next two weeks</source>
        <translation>Nada en tu calendario en las próximas dos semanas</translation>
    </message>
    <message>
        <source>Meetings you record are saved here as notes</source>
        <translation>Las reuniones que grabas se guardan aquí como notas</translation>
    </message>
    <message>
        <source>Meetings need macOS 26 or later, which transcribes on the Mac.</source>
        <translation>Las reuniones necesitan el reconocimiento de voz en el dispositivo, que no está instalado en este ordenador.</translation>
    </message>
    <message>
        <source>Writing the summary…</source>
        <translation>Escribiendo el resumen…</translation>
    </message>
    <message>
        <source>No meetings yet</source>
        <translation>Aún no hay reuniones</translation>
    </message>
    <message>
        <source>Nothing coming up</source>
        <translation>Nada próximo</translation>
    </message>
    <message>
        <source>Meeting note</source>
        <translation>Nota de la reunión</translation>
    </message>
    <message>
        <source>Transcribe</source>
        <translation>Transcribir</translation>
    </message>
    <message>
        <source>Transcribe and take notes</source>
        <translation>Transcribir y tomar notas</translation>
    </message>
    <message>
        <source>On this Mac, saved as a note</source>
        <translation>En este ordenador, guardado como nota</translation>
    </message>
    <message>
        <source>New folder</source>
        <translation>Nueva carpeta</translation>
    </message>
    <message>
        <source>Remove note?</source>
        <translation>¿Quitar la nota?</translation>
    </message>
    <message>
        <source>Moved to Trash</source>
        <translation>Movido a la papelera</translation>
    </message>
    <message>
        <source>Remove folder?</source>
        <translation>¿Quitar la carpeta?</translation>
    </message>
    <message>
        <source>“%@” and what's in it (%@) go to the Trash, so you can still get them back.</source>
        <translation>“%@” y lo que contiene (%@) van a la papelera, así que aún puedes recuperarlos.</translation>
    </message>
    <message>
        <source>Notes inside and links to them stay as they are.</source>
        <translation>Las notas de dentro y los enlaces a ellas se quedan como están.</translation>
    </message>
    <message>
        <source>A tag starts with a letter and holds only letters, numbers, “_”, “/” and “-”.</source>
        <translation>Una etiqueta empieza con una letra y solo lleva letras, números, “_”, “/” y “-”.</translation>
    </message>
    <message>
        <source>Create note</source>
        <translation>Crear nota</translation>
    </message>
    <message>
        <source>Remove note</source>
        <translation>Quitar nota</translation>
    </message>
    <message>
        <source>Create folder</source>
        <translation>Crear carpeta</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Icono</translation>
    </message>
    <message>
        <source>Move to %@</source>
        <translation>Mover a %@</translation>
    </message>
    <message>
        <source>Remove folder</source>
        <translation>Quitar carpeta</translation>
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
        <translation>Elige una nota para leerla aquí</translation>
    </message>
    <message>
        <source>Edited %@</source>
        <translation>Última edición: %@</translation>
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
        <translation>Elige una etiqueta para ver sus notas.</translation>
    </message>
    <message>
        <source>No tags yet</source>
        <translation>Aún no hay etiquetas</translation>
    </message>
    <message>
        <source>Type # in a note to add one.</source>
        <translation>Escribe # en una nota para añadir una.</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>No color</source>
        <translation>Sin color</translation>
    </message>
    <message>
        <source>Rename or merge</source>
        <translation>Renombrar o fusionar</translation>
    </message>
    <message>
        <source>Open in Obsidian</source>
        <translation>Abrir en Obsidian</translation>
    </message>
    <message>
        <source>This note is gone. It may have been moved or deleted outside Zelk.</source>
        <translation>Esta nota ya no está. Puede que se haya movido o eliminado fuera de Zelk.</translation>
    </message>
    <message>
        <source>This note changed outside Zelk</source>
        <translation>Esta nota cambió fuera de Zelk</translation>
    </message>
    <message>
        <source>Use the other version</source>
        <translation>Usar la otra versión</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Conservar ambas</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Guardando</translation>
    </message>
    <message>
        <source>Saved to %@</source>
        <translation>Guardado en %@</translation>
    </message>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n palabra</numerusform>
            <numerusform>%n palabras</numerusform>
        </translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connect an account</source>
        <translation>Conectar una cuenta</translation>
    </message>
    <message>
        <source>Other (IMAP)</source>
        <translation>Otra (IMAP)</translation>
    </message>
    <message>
        <source>Outlook isn't available yet: it needs Microsoft's own sign-in.</source>
        <translation>Outlook aún no está disponible: necesita el inicio de sesión propio de Microsoft.</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Tu nombre</translation>
    </message>
    <message>
        <source>Email address</source>
        <translation>Dirección de correo</translation>
    </message>
    <message>
        <source>Zelk needs an app password, a separate password that only works for mail. Your account needs two-step verification turned on.</source>
        <translation>Zelk necesita una contraseña de aplicación, una contraseña aparte que solo sirve para el correo. Tu cuenta necesita tener activada la verificación en dos pasos.</translation>
    </message>
    <message>
        <source>Create an app password</source>
        <translation>Crear una contraseña de aplicación</translation>
    </message>
    <message>
        <source>App password</source>
        <translation>Contraseña de aplicación</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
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
        <translation>La contraseña se queda en el llavero de este ordenador. Puedes revocarla en tu proveedor en cualquier momento.</translation>
    </message>
    <message>
        <source>Written by the AI. Read it before you send it.</source>
        <translation>Escrito por la IA. Léelo antes de enviarlo.</translation>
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
        <translation>Asunto</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Attach</source>
        <translation>Adjuntar</translation>
    </message>
    <message>
        <source>Save draft</source>
        <translation>Guardar borrador</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Email sent</source>
        <translation>Correo enviado</translation>
    </message>
    <message>
        <source>Pick an email to read it</source>
        <translation>Elige un correo para leerlo</translation>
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
        <translation>Cargar imágenes</translation>
    </message>
    <message>
        <source>Images can tell the sender that you opened this email.</source>
        <translation>Las imágenes pueden decirle al remitente que abriste este correo.</translation>
    </message>
    <message>
        <source>Write with AI</source>
        <translation>Escribir con IA</translation>
    </message>
    <message>
        <source>Your AI drafts a reply with what Zelk knows. You read it before sending.</source>
        <translation>Tu IA redacta una respuesta con lo que Zelk sabe. La lees antes de enviarla.</translation>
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
        <translation>Marcar</translation>
    </message>
    <message>
        <source>Remove flag</source>
        <translation>Quitar marca</translation>
    </message>
    <message>
        <source>Mark as unread</source>
        <translation>Marcar como no leído</translation>
    </message>
    <message>
        <source>To: %@</source>
        <translation>Para: %@</translation>
    </message>
    <message>
        <source>Your reply</source>
        <translation>Tu respuesta</translation>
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
        <translation>Escribiendo tu respuesta…</translation>
    </message>
    <message>
        <source>The AI wrote your reply</source>
        <translation>La IA escribió tu respuesta</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Ask for another change…</source>
        <translation>Pide otro cambio…</translation>
    </message>
    <message>
        <source>Shorter</source>
        <translation>Más corto</translation>
    </message>
    <message>
        <source>Warmer</source>
        <translation>Más cálido</translation>
    </message>
    <message>
        <source>Proofread</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Make it shorter.</source>
        <translation>Hazlo más corto.</translation>
    </message>
    <message>
        <source>Make it warmer and more personal, without getting longer.</source>
        <translation>Hazlo más cálido y personal, sin alargarlo.</translation>
    </message>
    <message>
        <source>Proofread it: fix spelling, grammar and punctuation only, changing nothing else.</source>
        <translation>Revísalo: corrige solo la ortografía, la gramática y la puntuación, sin cambiar nada más.</translation>
    </message>
    <message>
        <source>Discard reply</source>
        <translation>Descartar respuesta</translation>
    </message>
    <message>
        <source>Attach a file</source>
        <translation>Adjuntar un archivo</translation>
    </message>
    <message>
        <source>Open in a window</source>
        <translation>Abrir en una ventana</translation>
    </message>
    <message numerus="yes">
        <source>%n emails in Inbox</source>
        <translation>
            <numerusform>%n correo en la Bandeja de entrada</numerusform>
            <numerusform>%n correos en la Bandeja de entrada</numerusform>
        </translation>
    </message>
    <message>
        <source>This email is already in Inbox</source>
        <translation>Este correo ya está en la Bandeja de entrada</translation>
    </message>
    <message>
        <source>Email from %@</source>
        <translation>Correo de %@</translation>
    </message>
    <message>
        <source>Task added</source>
        <translation>Tarea añadida</translation>
    </message>
    <message>
        <source>Remove this email?</source>
        <translation>¿Quitar este correo?</translation>
    </message>
    <message>
        <source>It goes to the Trash of your account.</source>
        <translation>Va a la Papelera de tu cuenta.</translation>
    </message>
    <message>
        <source>Book note</source>
        <translation>Nota de libro</translation>
    </message>
    <message>
        <source>Idea</source>
        <translation>Idea</translation>
    </message>
    <message>
        <source>Project note</source>
        <translation>Nota de proyecto</translation>
    </message>
    <message>
        <source>Attendees</source>
        <translation>Asistentes</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Acciones</translation>
    </message>
    <message>
        <source>Key ideas</source>
        <translation>Ideas clave</translation>
    </message>
    <message>
        <source>Quotes</source>
        <translation>Citas</translation>
    </message>
    <message>
        <source>The idea</source>
        <translation>La idea</translation>
    </message>
    <message>
        <source>Why it matters</source>
        <translation>Por qué importa</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Objetivo</translation>
    </message>
    <message>
        <source>Next steps</source>
        <translation>Próximos pasos</translation>
    </message>
    <message>
        <source>Start writing, or begin with a template. Type / for formats, @ to link a note and # to add a tag.</source>
        <translation>Empieza a escribir o parte de una plantilla. Escribe / para los formatos, @ para enlazar una nota y # para añadir una etiqueta.</translation>
    </message>
    <message>
        <source>Saves as a Markdown file in your vault</source>
        <translation>Se guarda como archivo Markdown en tu bóveda</translation>
    </message>
    <message>
        <source>Save to</source>
        <translation>Guardar en</translation>
    </message>
    <message>
        <source>Don&apos;t worry about where it goes. You can sort it from Inbox later.</source>
        <translation>No te preocupes por dónde va. Puedes ordenarla desde la Bandeja de entrada más tarde.</translation>
    </message>
    <message>
        <source>New note in %@</source>
        <translation>Nueva nota en %@</translation>
    </message>
    <message>
        <source>Save to Inbox</source>
        <translation>Guardar en la Bandeja de entrada</translation>
    </message>
    <message>
        <source>Save note</source>
        <translation>Guardar nota</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Elegir</translation>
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
        <translation>Esquema</translation>
    </message>
    <message>
        <source>Linked notes</source>
        <translation>Notas enlazadas</translation>
    </message>
    <message>
        <source>Remove tag</source>
        <translation>Quitar etiqueta</translation>
    </message>
    <message>
        <source>“%@” has no text to read, not even in its images.</source>
        <translation>“%@” no tiene texto que leer, ni siquiera en sus imágenes.</translation>
    </message>
    <message numerus="yes">
        <source>Added %n sources</source>
        <translation>
            <numerusform>Se añadió %n fuente</numerusform>
            <numerusform>Se añadieron %n fuentes</numerusform>
        </translation>
    </message>
    <message>
        <source>They become notes in this vault, and old chats can hold private things. Your AI can read them when you allow it.</source>
        <translation>Se convierten en notas de esta bóveda, y los chats antiguos pueden guardar cosas privadas. Tu IA puede leerlas cuando lo permitas.</translation>
    </message>
    <message>
        <source>This vault syncs, so they'll also go to your repository.</source>
        <translation>Esta bóveda se sincroniza, así que también irán a tu repositorio.</translation>
    </message>
    <message>
        <source>Import your AI conversations?</source>
        <translation>¿Importar tus conversaciones con IA?</translation>
    </message>
    <message>
        <source>Choose the .zip from your ChatGPT or Claude export, or its conversations.json.</source>
        <translation>Elige el .zip de tu exportación de ChatGPT o Claude, o su conversations.json.</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Tú</translation>
    </message>
    <message>
        <source>%lld added, %lld already here</source>
        <translation>Añadidas: %lld. Ya estaban: %lld.</translation>
    </message>
    <message>
        <source>Read the note at “%@” with read_note. Call create_note once for each idea worth keeping, in the folder “%@”. Every note's body must include the link [[%@]]. Don't ask me anything: make the calls now, then say in one line what you left out.</source>
        <translation>Lee la nota en “%@” con read_note. Llama a create_note una vez por cada idea que valga la pena guardar, en la carpeta “%@”. El cuerpo de cada nota debe incluir el enlace [[%@]]. No me preguntes nada: haz las llamadas ahora y luego di en una línea lo que dejaste fuera.</translation>
    </message>
    <message>
        <source>Read the old AI conversation at “%@” with read_note. Call create_note only for lasting knowledge: decisions, facts about my work and how I like to do things. Use the folder “%@”, and every note's body must include the link [[%@]]. Skip small talk, one-off questions, and passwords or other secrets. If nothing is worth keeping, create nothing. Don't ask me anything.</source>
        <translation>Lee la conversación antigua con IA en “%@” con read_note. Llama a create_note solo para conocimiento duradero: decisiones, datos sobre mi trabajo y cómo me gusta hacer las cosas. Usa la carpeta “%@”, y el cuerpo de cada nota debe incluir el enlace [[%@]]. Omite la charla, las preguntas puntuales y las contraseñas u otros secretos. Si nada vale la pena, no crees nada. No me preguntes nada.</translation>
    </message>
    <message>
        <source>Sync needs attention</source>
        <translation>La sincronización necesita atención</translation>
    </message>
    <message>
        <source>Everything is synced</source>
        <translation>Todo está sincronizado</translation>
    </message>
    <message numerus="yes">
        <source>%n changes to sync</source>
        <translation>
            <numerusform>%n cambio por sincronizar</numerusform>
            <numerusform>%n cambios por sincronizar</numerusform>
        </translation>
    </message>
    <message>
        <source>Synced with iCloud</source>
        <translation>En la carpeta de iCloud Drive</translation>
    </message>
    <message>
        <source>Keep a safe copy</source>
        <translation>Guarda una copia segura</translation>
    </message>
    <message>
        <source>Every hour</source>
        <translation>Cada hora</translation>
    </message>
    <message>
        <source>Every %lld minutes</source>
        <translation>Cada %lld minutos</translation>
    </message>
    <message>
        <source>Your vault stays plain Markdown. Sync just keeps a copy somewhere safe.</source>
        <translation>Tu bóveda sigue siendo Markdown simple. La sincronización solo guarda una copia en un lugar seguro.</translation>
    </message>
    <message>
        <source>Use one at a time. iCloud can damage a Git repository while syncing it.</source>
        <translation>Usa uno a la vez. iCloud puede dañar un repositorio Git mientras lo sincroniza.</translation>
    </message>
    <message>
        <source>Syncing</source>
        <translation>Sincronizando</translation>
    </message>
    <message>
        <source>Not synced</source>
        <translation>Sin sincronizar</translation>
    </message>
    <message>
        <source>Synced %@</source>
        <translation>Sincronizado %@</translation>
    </message>
    <message>
        <source>Repository</source>
        <translation>Repositorio</translation>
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
        <translation>Desactivar</translation>
    </message>
    <message>
        <source>Sync now</source>
        <translation>Sincronizar ahora</translation>
    </message>
    <message>
        <source>Back up to a repository of yours, with a history of every change.</source>
        <translation>Copia de seguridad en un repositorio tuyo, con el historial de cada cambio.</translation>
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
        <translation>Esta bóveda está en la carpeta de iCloud Drive. Solo llega a otros dispositivos donde otro programa mantiene esa carpeta sincronizada.</translation>
    </message>
    <message>
        <source>Keep the vault in iCloud Drive to reach it on your iPhone and iPad.</source>
        <translation>Guarda la bóveda en la carpeta de iCloud Drive. Solo llega a otros dispositivos donde otro programa mantiene esa carpeta sincronizada.</translation>
    </message>
    <message>
        <source>Turn on iCloud</source>
        <translation>Usar la carpeta de iCloud Drive</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Turn off GitHub sync?</source>
        <translation>¿Desactivar la sincronización con GitHub?</translation>
    </message>
    <message>
        <source>Zelk stops sending changes. Your notes and the copy on GitHub stay as they are.</source>
        <translation>Zelk deja de enviar cambios. Tus notas y la copia en GitHub quedan como están.</translation>
    </message>
    <message>
        <source>Switch to GitHub?</source>
        <translation>¿Cambiar a GitHub?</translation>
    </message>
    <message>
        <source>Only one can be on at a time, so the vault moves from iCloud Drive to your Documents folder first.</source>
        <translation>Solo uno puede estar activo a la vez, así que primero la bóveda pasa de iCloud Drive a tu carpeta Documentos.</translation>
    </message>
    <message>
        <source>Your notes will be sent to this repository, so make it a private one. Zelk uses the Git login already on this Mac.</source>
        <translation>Tus notas se enviarán a este repositorio, así que hazlo privado. Zelk usa el inicio de sesión de Git que ya hay en este equipo.</translation>
    </message>
    <message>
        <source>Turn off iCloud?</source>
        <translation>¿Desactivar iCloud?</translation>
    </message>
    <message>
        <source>The vault moves from iCloud Drive to your Documents folder, on this Mac only. It stops reaching your iPhone and iPad.</source>
        <translation>La bóveda pasa de la carpeta de iCloud Drive a tu carpeta Documentos, solo en este equipo. Donde otro programa sincronizaba esa carpeta, la bóveda deja de llegar a otros dispositivos.</translation>
    </message>
    <message>
        <source>iCloud Drive is off</source>
        <translation>No hay iCloud Drive en este equipo</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings, then try again.</source>
        <translation>Zelk busca iCloud Drive en Library/Mobile Documents/com~apple~CloudDocs dentro de tu carpeta personal, y no está ahí.</translation>
    </message>
    <message>
        <source>Switch to iCloud?</source>
        <translation>¿Cambiar a iCloud?</translation>
    </message>
    <message>
        <source>Only one can be on at a time. GitHub sync turns off and this Mac's Git history goes to the Trash. The copy on GitHub stays.</source>
        <translation>Solo uno puede estar activo a la vez. La sincronización con GitHub se desactiva y el historial de Git de este equipo va a la papelera. La copia en GitHub se queda.</translation>
    </message>
    <message>
        <source>Move vault to iCloud?</source>
        <translation>¿Mover la bóveda a iCloud?</translation>
    </message>
    <message>
        <source>%@ moves to iCloud Drive. If Obsidian uses this vault, you'll need to reopen it from the new place.</source>
        <translation>%@ pasa a iCloud Drive. Si Obsidian usa esta bóveda, tendrás que volver a abrirla desde el nuevo lugar.</translation>
    </message>
    <message>
        <source>Reading the files…</source>
        <translation>Leyendo los archivos…</translation>
    </message>
    <message>
        <source>Drop PDFs or text files here</source>
        <translation>Suelta aquí PDF o archivos de texto</translation>
    </message>
    <message>
        <source>Original material, kept as it is. What's worth keeping becomes knowledge, with your approval.</source>
        <translation>Material original, guardado tal cual. Lo que vale la pena se convierte en conocimiento, con tu aprobación.</translation>
    </message>
    <message>
        <source>Import AI conversations</source>
        <translation>Importar conversaciones con IA</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>Añadir archivos</translation>
    </message>
    <message>
        <source>Process all</source>
        <translation>Procesar todo</translation>
    </message>
    <message>
        <source>Waiting to process (%lld)</source>
        <translation>Por procesar (%lld)</translation>
    </message>
    <message>
        <source>Process the next %lld</source>
        <translation>Procesar las siguientes %lld</translation>
    </message>
    <message>
        <source>AI conversations to process (%lld)</source>
        <translation>Conversaciones con IA por procesar (%lld)</translation>
    </message>
    <message>
        <source>Already used (%lld)</source>
        <translation>Ya usadas (%lld)</translation>
    </message>
    <message>
        <source>Processing…</source>
        <translation>Procesando…</translation>
    </message>
    <message>
        <source>In line…</source>
        <translation>En cola…</translation>
    </message>
    <message numerus="yes">
        <source>%n notes proposed</source>
        <translation>
            <numerusform>%n nota propuesta</numerusform>
            <numerusform>%n notas propuestas</numerusform>
        </translation>
    </message>
    <message>
        <source>Review</source>
        <translation>Revisar</translation>
    </message>
    <message>
        <source>Process with AI</source>
        <translation>Procesar con IA</translation>
    </message>
    <message>
        <source>Choose file</source>
        <translation>Elegir archivo</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Move to iCloud</source>
        <translation>Mover a iCloud</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>Nuevo proyecto</translation>
    </message>
    <message>
        <source>New area</source>
        <translation>Nueva área</translation>
    </message>
    <message>
        <source>New topic</source>
        <translation>Nuevo tema</translation>
    </message>
    <message>
        <source>A folder in your vault, ready for notes.</source>
        <translation>Una carpeta en tu bóveda, lista para notas.</translation>
    </message>
    <message numerus="yes">
        <source>%n projects</source>
        <translation>
            <numerusform>%n proyecto</numerusform>
            <numerusform>%n proyectos</numerusform>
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
        <translation>Cosas con final. Activos: %lld, estancados: %lld, terminados: %lld.</translation>
    </message>
    <message>
        <source>Things you keep up, with no finish line.</source>
        <translation>Cosas que mantienes, sin línea de meta.</translation>
    </message>
    <message>
        <source>One has gone quiet.</source>
        <translation>Una se ha quedado en silencio.</translation>
    </message>
    <message>
        <source>%lld have gone quiet.</source>
        <translation>%lld se han quedado en silencio.</translation>
    </message>
    <message>
        <source>Reference for later, grouped by topic</source>
        <translation>Referencias para después, agrupadas por tema</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Stalled</source>
        <translation>Estancado</translation>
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
        <translation>%@, ninguna todavía</translation>
    </message>
    <message>
        <source>%@, touched today</source>
        <translation>%@, tocada hoy</translation>
    </message>
    <message numerus="yes">
        <source>%@, quiet for %n days</source>
        <translation>
            <numerusform>%@, en silencio desde hace %n día</numerusform>
            <numerusform>%@, en silencio desde hace %n días</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@, touched %n days ago</source>
        <translation>
            <numerusform>%@, tocada hace %n día</numerusform>
            <numerusform>%@, tocada hace %n días</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing here yet</source>
        <translation>Todavía no hay nada aquí</translation>
    </message>
    <message>
        <source>Last activity</source>
        <translation>Última actividad</translation>
    </message>
    <message>
        <source>No steps</source>
        <translation>Sin pasos</translation>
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
        <translation>Ver las %lld</translation>
    </message>
    <message>
        <source>This folder is gone</source>
        <translation>Esta carpeta ya no existe</translation>
    </message>
    <message>
        <source>Project context</source>
        <translation>Contexto del proyecto</translation>
    </message>
    <message>
        <source>Notes (%lld)</source>
        <translation>Notas (%lld)</translation>
    </message>
    <message>
        <source>%@, last edited %@</source>
        <translation>%@, editado por última vez %@</translation>
    </message>
    <message>
        <source>Last edited %@</source>
        <translation>Editado por última vez %@</translation>
    </message>
    <message>
        <source>Open tasks from your notes</source>
        <translation>Tareas abiertas de tus notas</translation>
    </message>
    <message>
        <source>None right now</source>
        <translation>Ninguno por ahora</translation>
    </message>
    <message>
        <source>Finished or paused. Nothing is deleted, and everything stays searchable.</source>
        <translation>Terminado o en pausa. No se borra nada y todo se puede seguir buscando.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Nothing archived yet</source>
        <translation>Todavía no hay nada archivado</translation>
    </message>
    <message>
        <source>Inbox zero</source>
        <translation>Bandeja vacía</translation>
    </message>
    <message>
        <source>Everything has a home. New captures will land here.</source>
        <translation>Todo tiene su sitio. Lo nuevo que captures llegará aquí.</translation>
    </message>
    <message numerus="yes">
        <source>%n notes to sort</source>
        <translation>
            <numerusform>%n nota por ordenar</numerusform>
            <numerusform>%n notas por ordenar</numerusform>
        </translation>
    </message>
    <message>
        <source>Pick a home for each note. Nothing moves until you say so.</source>
        <translation>Elige un sitio para cada nota. Nada se mueve hasta que lo digas.</translation>
    </message>
    <message numerus="yes">
        <source>Show %n skipped</source>
        <translation>
            <numerusform>Mostrar %n omitida</numerusform>
            <numerusform>Mostrar %n omitidas</numerusform>
        </translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message>
        <source>Action items from the meeting</source>
        <translation>Tareas pendientes de la reunión</translation>
    </message>
    <message>
        <source>Add to Tasks</source>
        <translation>Añadir a Tareas</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>What&apos;s said shows up here as it&apos;s heard</source>
        <translation>Lo que se dice aparece aquí en cuanto se oye</translation>
    </message>
    <message>
        <source>Transcribing</source>
        <translation>Transcribiendo</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Terminar</translation>
    </message>
    <message>
        <source>Agent</source>
        <translation>Agente</translation>
    </message>
    <message>
        <source>Message %1 privately…</source>
        <translation>Mensaje privado a %1…</translation>
    </message>
    <message>
        <source>Suggest</source>
        <translation>Sugerir</translation>
    </message>
    <message>
        <source>Share screen</source>
        <translation>Compartir pantalla</translation>
    </message>
    <message>
        <source>End this meeting?</source>
        <translation>¿Terminar esta reunión?</translation>
    </message>
    <message>
        <source>Zelk stops transcribing and saves the transcript and the summary as notes.</source>
        <translation>Zelk deja de transcribir y guarda la transcripción y el resumen como notas.</translation>
    </message>
    <message>
        <source>End meeting</source>
        <translation>Terminar reunión</translation>
    </message>
    <message>
        <source>Keep listening</source>
        <translation>Seguir escuchando</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Ahora no</translation>
    </message>
    <message>
        <source>Using your %1 skill</source>
        <translation>Usando tu habilidad %1</translation>
    </message>
    <message>
        <source>%1 is working…</source>
        <translation>%1 está trabajando…</translation>
    </message>
    <message>
        <source>Only you see this. Ask anything, or let %1 suggest things as the meeting goes.</source>
        <translation>Solo tú ves esto, salvo que compartas esta pantalla en la llamada. Pregunta lo que quieras o deja que %1 sugiera cosas durante la reunión.</translation>
    </message>
    <message>
        <source>Mail inbox</source>
        <translation>Bandeja de entrada</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Enviados</translation>
    </message>
    <message>
        <source>Server drafts</source>
        <translation>Borradores del servidor</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papelera</translation>
    </message>
    <message>
        <source>Spam</source>
        <translation>Spam</translation>
    </message>
    <message>
        <source>Written by the AI</source>
        <translation>Escrito por la IA</translation>
    </message>
    <message>
        <source>No recipient</source>
        <translation>Sin destinatario</translation>
    </message>
    <message>
        <source>New email</source>
        <translation>Nuevo correo</translation>
    </message>
    <message>
        <source>Check for new mail</source>
        <translation>Buscar correo nuevo</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Reading what each email asks of you…</source>
        <translation>Leyendo lo que cada correo te pide…</translation>
    </message>
    <message>
        <source>Suggest next steps</source>
        <translation>Sugerir próximos pasos</translation>
    </message>
    <message>
        <source>Search email</source>
        <translation>Buscar correo</translation>
    </message>
    <message>
        <source>All inboxes</source>
        <translation>Todas las bandejas de entrada</translation>
    </message>
    <message>
        <source>Drafts</source>
        <translation>Borradores</translation>
    </message>
    <message>
        <source>No one is waiting on you. Flag an email to keep it here.</source>
        <translation>Nadie te está esperando. Marca un correo con una bandera para tenerlo aquí.</translation>
    </message>
    <message>
        <source>No emails here</source>
        <translation>No hay correos aquí</translation>
    </message>
    <message>
        <source>Remove this account from Zelk?</source>
        <translation>¿Quitar esta cuenta de Zelk?</translation>
    </message>
    <message>
        <source>Its mail and password leave this Mac. Nothing changes at your provider.</source>
        <translation>Su correo y su contraseña salen de este equipo. Nada cambia en tu proveedor.</translation>
    </message>
    <message>
        <source>Remove this account…</source>
        <translation>Quitar esta cuenta…</translation>
    </message>
    <message>
        <source>Connect an account…</source>
        <translation>Conectar una cuenta…</translation>
    </message>
    <message>
        <source>Turn into a note</source>
        <translation>Convertir en nota</translation>
    </message>
    <message>
        <source>Turn into a task</source>
        <translation>Convertir en tarea</translation>
    </message>
    <message>
        <source>Your email, inside Zelk</source>
        <translation>Tu correo, dentro de Zelk</translation>
    </message>
    <message>
        <source>Zelk talks straight to your provider from this Mac. Your mail never passes through a server of ours.</source>
        <translation>Zelk habla directamente con tu proveedor desde este equipo. Tu correo nunca pasa por un servidor nuestro.</translation>
    </message>
    <message>
        <source>Broken links</source>
        <translation>Enlaces rotos</translation>
    </message>
    <message>
        <source>Possible duplicates</source>
        <translation>Posibles duplicados</translation>
    </message>
    <message>
        <source>Projects with no context</source>
        <translation>Proyectos sin contexto</translation>
    </message>
    <message>
        <source>Not touched in 6 months</source>
        <translation>Sin cambios en 6 meses</translation>
    </message>
    <message>
        <source>Empty notes</source>
        <translation>Notas vacías</translation>
    </message>
    <message>
        <source>Not connected to anything</source>
        <translation>Sin conexión con nada</translation>
    </message>
    <message>
        <source>What makes your notes harder to trust, for you and your AI. Nothing changes here on its own.</source>
        <translation>Lo que hace que tus notas sean menos fiables, para ti y para tu IA. Aquí nada cambia solo.</translation>
    </message>
    <message>
        <source>Ask the AI about contradictions</source>
        <translation>Preguntar a la IA por contradicciones</translation>
    </message>
    <message>
        <source>Check my notes for contradictions and outdated facts. List what you find with the notes involved, and don't change anything.</source>
        <translation>Busca contradicciones y datos desactualizados en mis notas. Enumera lo que encuentres con las notas implicadas y no cambies nada.</translation>
    </message>
    <message>
        <source>All clear</source>
        <translation>Todo en orden</translation>
    </message>
    <message>
        <source>Nothing to fix in your notes right now</source>
        <translation>Nada que arreglar en tus notas ahora</translation>
    </message>
    <message>
        <source>Points to “%@”, which doesn't exist.</source>
        <translation>Apunta a “%@”, que no existe.</translation>
    </message>
    <message>
        <source>Looks like %@</source>
        <translation>Se parece a %@</translation>
    </message>
    <message>
        <source>The summary your AI reads first. Keep it short.</source>
        <translation>El resumen que tu IA lee primero. Que sea breve.</translation>
    </message>
    <message>
        <source>Write it</source>
        <translation>Escribirlo</translation>
    </message>
    <message>
        <source>No summary yet. Write one, or ask the AI to propose it from this project's notes.</source>
        <translation>Aún no hay resumen. Escribe uno o pide a la IA que lo proponga a partir de las notas de este proyecto.</translation>
    </message>
    <message>
        <source>Read the notes in the project “%@” with get_project_context and read_note. Then call update_project_context with its goal, where it stands, decisions and sources. Don't ask me anything: make the call now.</source>
        <translation>Lee las notas del proyecto “%@” con get_project_context y read_note. Después llama a update_project_context con su objetivo, en qué punto está, las decisiones y las fuentes. No me preguntes nada: haz la llamada ahora.</translation>
    </message>
    <message>
        <source>Ask the AI</source>
        <translation>Preguntar a la IA</translation>
    </message>
    <message>
        <source>Finish review</source>
        <translation>Terminar revisión</translation>
    </message>
    <message>
        <source>Next one on %@</source>
        <translation>La próxima el %@</translation>
    </message>
    <message>
        <source>Review again</source>
        <translation>Revisar de nuevo</translation>
    </message>
    <message>
        <source>Empty the Inbox</source>
        <translation>Vacía la Bandeja de entrada</translation>
    </message>
    <message>
        <source>Decide where each note belongs. Delete what no longer matters.</source>
        <translation>Decide dónde va cada nota. Borra lo que ya no importa.</translation>
    </message>
    <message>
        <source>Check your projects</source>
        <translation>Revisa tus proyectos</translation>
    </message>
    <message>
        <source>If one stopped, pick it back up or archive it.</source>
        <translation>Si alguno se detuvo, retómalo o archívalo.</translation>
    </message>
    <message>
        <source>Look at what you look after</source>
        <translation>Mira lo que cuidas</translation>
    </message>
    <message>
        <source>Noticing is enough. It can become a task later.</source>
        <translation>Basta con darse cuenta. Puede ser una tarea después.</translation>
    </message>
    <message>
        <source>Choose what matters next</source>
        <translation>Elige lo que importa ahora</translation>
    </message>
    <message>
        <source>Up to three things. They become tasks.</source>
        <translation>Hasta tres cosas. Se convierten en tareas.</translation>
    </message>
    <message>
        <source>Nothing waiting. On to the next one.</source>
        <translation>Nada pendiente. Vamos a la siguiente.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message numerus="yes">
        <source>%n things to check in your notes</source>
        <translation>
            <numerusform>%n cosa que revisar en tus notas</numerusform>
            <numerusform>%n cosas que revisar en tus notas</numerusform>
        </translation>
    </message>
    <message>
        <source>Open context health</source>
        <translation>Abrir salud del contexto</translation>
    </message>
    <message>
        <source>Your notes are in good shape.</source>
        <translation>Tus notas están en buena forma.</translation>
    </message>
    <message>
        <source>What matters this week?</source>
        <translation>¿Qué importa esta semana?</translation>
    </message>
    <message>
        <source>What the AI wants to change. Nothing happens until you approve it.</source>
        <translation>Lo que la IA quiere cambiar. No pasa nada hasta que lo apruebes.</translation>
    </message>
    <message>
        <source>Approve all</source>
        <translation>Aprobar todo</translation>
    </message>
    <message>
        <source>Nothing waiting</source>
        <translation>Nada pendiente</translation>
    </message>
    <message>
        <source>When the AI proposes a change, it shows up here</source>
        <translation>Cuando la IA propone un cambio, aparece aquí</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>Add to note</source>
        <translation>Añadir a la nota</translation>
    </message>
    <message>
        <source>Rename note</source>
        <translation>Renombrar nota</translation>
    </message>
    <message>
        <source>Move note</source>
        <translation>Mover nota</translation>
    </message>
    <message>
        <source>Rename folder</source>
        <translation>Renombrar carpeta</translation>
    </message>
    <message>
        <source>Move folder</source>
        <translation>Mover carpeta</translation>
    </message>
    <message>
        <source>Change a task</source>
        <translation>Cambiar una tarea</translation>
    </message>
    <message>
        <source>Change a diagram</source>
        <translation>Cambiar un diagrama</translation>
    </message>
    <message>
        <source>Update project context</source>
        <translation>Actualizar el contexto del proyecto</translation>
    </message>
    <message>
        <source>How your folders are arranged. You can change this at any time.</source>
        <translation>Cómo están organizadas tus carpetas. Puedes cambiarlo cuando quieras.</translation>
    </message>
    <message>
        <source>Zelk method</source>
        <translation>Método Zelk</translation>
    </message>
    <message>
        <source>Clear context for you and your AI.</source>
        <translation>Contexto claro para ti y tu IA.</translation>
    </message>
    <message>
        <source>By how soon you&apos;ll use it</source>
        <translation>Por cuándo lo vas a usar</translation>
    </message>
    <message>
        <source>Projects, areas, resources and archive.</source>
        <translation>Proyectos, áreas, recursos y archivo.</translation>
    </message>
    <message>
        <source>By linked ideas</source>
        <translation>Por ideas enlazadas</translation>
    </message>
    <message>
        <source>For study, writing and research.</source>
        <translation>Para estudio, escritura e investigación.</translation>
    </message>
    <message>
        <source>My own folders</source>
        <translation>Mis propias carpetas</translation>
    </message>
    <message>
        <source>Keeps your folders as they are.</source>
        <translation>Mantiene tus carpetas como están.</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>Recomendado</translation>
    </message>
    <message>
        <source>What each folder is for</source>
        <translation>Para qué sirve cada carpeta</translation>
    </message>
    <message>
        <source>What will change</source>
        <translation>Qué va a cambiar</translation>
    </message>
    <message>
        <source>No notes need to move</source>
        <translation>Ninguna nota necesita moverse</translation>
    </message>
    <message>
        <source>And %lld more</source>
        <translation>Y %lld más</translation>
    </message>
    <message>
        <source>These names already exist, so nothing can move yet. Rename one of them first:</source>
        <translation>Estos nombres ya existen, así que todavía no se puede mover nada. Cambia primero el nombre de uno de ellos:</translation>
    </message>
    <message>
        <source>Change method</source>
        <translation>Cambiar el método</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Usar esta carpeta</translation>
    </message>
    <message>
        <source>Work</source>
        <translation>Trabajo</translation>
    </message>
    <message>
        <source>Side projects</source>
        <translation>Proyectos personales</translation>
    </message>
    <message>
        <source>Study</source>
        <translation>Estudios</translation>
    </message>
    <message>
        <source>Personal life</source>
        <translation>Vida personal</translation>
    </message>
    <message>
        <source>Learning</source>
        <translation>Aprendizaje</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>Salud</translation>
    </message>
    <message>
        <source>Finances</source>
        <translation>Finanzas</translation>
    </message>
    <message>
        <source>Your AI's context.
Clear to it, clear to you.</source>
        <translation>El contexto de tu IA.
Claro para ella, claro para ti.</translation>
    </message>
    <message>
        <source>Zelk organizes your notes in a folder of Markdown files. Write here, in Obsidian, or in any editor you like.</source>
        <translation>Zelk organiza tus notas en una carpeta de archivos Markdown. Escribe aquí, en Obsidian o en el editor que prefieras.</translation>
    </message>
    <message>
        <source>Use existing folder / Obsidian vault</source>
        <translation>Usar una carpeta existente / bóveda de Obsidian</translation>
    </message>
    <message>
        <source>Your notes stay where they are.</source>
        <translation>Tus notas se quedan donde están.</translation>
    </message>
    <message>
        <source>Start fresh</source>
        <translation>Empezar de cero</translation>
    </message>
    <message>
        <source>Zelk creates a new vault for you.</source>
        <translation>Zelk crea una bóveda nueva para ti.</translation>
    </message>
    <message>
        <source>Step 2 of 5</source>
        <translation>Paso 2 de 5</translation>
    </message>
    <message>
        <source>What's on your plate?</source>
        <translation>¿Qué tienes entre manos?</translation>
    </message>
    <message>
        <source>What should Zelk make room for?</source>
        <translation>¿Para qué debe hacer sitio Zelk?</translation>
    </message>
    <message>
        <source>How do you want to organize?</source>
        <translation>¿Cómo quieres organizarte?</translation>
    </message>
    <message>
        <source>See other ways</source>
        <translation>Ver otras formas</translation>
    </message>
    <message>
        <source>Step 3 of 5</source>
        <translation>Paso 3 de 5</translation>
    </message>
    <message>
        <source>Bring your AI.</source>
        <translation>Trae tu IA.</translation>
    </message>
    <message>
        <source>Chat uses the accounts already signed in on this Mac. What you ask and the notes it reads go to that provider.</source>
        <translation>El chat usa las cuentas ya conectadas en este equipo. Lo que preguntas y las notas que lee van a ese proveedor.</translation>
    </message>
    <message>
        <source>Step 4 of 5</source>
        <translation>Paso 4 de 5</translation>
    </message>
    <message>
        <source>Keep your notes safe.</source>
        <translation>Mantén tus notas a salvo.</translation>
    </message>
    <message>
        <source>You can change this later in Sync.</source>
        <translation>Puedes cambiarlo más tarde en Sincronizar.</translation>
    </message>
    <message>
        <source>Only on this Mac</source>
        <translation>Solo en este equipo</translation>
    </message>
    <message>
        <source>Nothing leaves this computer.</source>
        <translation>Nada sale de este equipo.</translation>
    </message>
    <message>
        <source>iCloud</source>
        <translation>iCloud</translation>
    </message>
    <message>
        <source>The vault moves to iCloud Drive and reaches your iPhone and iPad.</source>
        <translation>La bóveda pasa a la carpeta de iCloud Drive, que otro programa debe sincronizar.</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings first.</source>
        <translation>No hay una carpeta de iCloud Drive en este equipo.</translation>
    </message>
    <message>
        <source>GitHub</source>
        <translation>GitHub</translation>
    </message>
    <message>
        <source>History in a private repository, using this Mac's Git login.</source>
        <translation>Historial en un repositorio privado, con el inicio de sesión de Git de este equipo.</translation>
    </message>
    <message>
        <source>git@github.com:you/notes.git</source>
        <translation>git@github.com:tu/notas.git</translation>
    </message>
    <message>
        <source>Step 5 of 5</source>
        <translation>Paso 5 de 5</translation>
    </message>
    <message>
        <source>Here's your structure</source>
        <translation>Esta es tu estructura</translation>
    </message>
    <message>
        <source>Nothing is written until you confirm. Existing notes stay put and show up in Inbox, ready to sort.</source>
        <translation>No se escribe nada hasta que confirmes. Las notas existentes se quedan donde están y aparecen en la Bandeja de entrada, listas para ordenar.</translation>
    </message>
    <message>
        <source>Create my vault</source>
        <translation>Crear mi bóveda</translation>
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
            <numerusform>git no terminó en %n segundo y se detuvo.</numerusform>
            <numerusform>git no terminó en %n segundos y se detuvo.</numerusform>
        </translation>
    </message>
    <message>
        <source>%@ is outside the vault.</source>
        <translation>%@ está fuera de la bóveda.</translation>
    </message>
    <message>
        <source>That name can't be used for a file.</source>
        <translation>Ese nombre no se puede usar para un archivo.</translation>
    </message>
    <message>
        <source>This changed after the AI's action, so it can't be undone.</source>
        <translation>Esto cambió después de la acción de la IA, así que no se puede deshacer.</translation>
    </message>
    <message>
        <source>This note changed outside Zelk.</source>
        <translation>Esta nota cambió fuera de Zelk.</translation>
    </message>
    <message>
        <source>A folder can't be moved into itself.</source>
        <translation>Una carpeta no se puede mover dentro de sí misma.</translation>
    </message>
    <message>
        <source>There's already a folder with that name here.</source>
        <translation>Ya hay una carpeta con ese nombre aquí.</translation>
    </message>
    <message>
        <source>Use an https or SSH address, without a password or token in it.</source>
        <translation>Usa una dirección https o SSH, sin contraseña ni token.</translation>
    </message>
    <message>
        <source>The same notes changed in two places. Nothing was lost, but this needs fixing in Git.</source>
        <translation>Las mismas notas cambiaron en dos lugares. No se perdió nada, pero hay que arreglarlo en Git.</translation>
    </message>
    <message>
        <source>That file isn't a ChatGPT or Claude export. Look for conversations.json.</source>
        <translation>Ese archivo no es una exportación de ChatGPT ni de Claude. Busca conversations.json.</translation>
    </message>
    <message>
        <source>Claude's settings file couldn't be read, so Zelk left it alone.</source>
        <translation>No se pudo leer el archivo de ajustes de Claude, así que Zelk no lo tocó.</translation>
    </message>
    <message>
        <source>This project already has its own note named Context. Rename that note, then try again.</source>
        <translation>Este proyecto ya tiene su propia nota llamada Context. Cambia el nombre de esa nota y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>A tag can't be empty or contain spaces, line breaks, commas or square brackets.</source>
        <translation>Una etiqueta no puede estar vacía ni tener espacios, saltos de línea, comas ni corchetes.</translation>
    </message>
    <message>
        <source>%@ stopped unexpectedly.</source>
        <translation>%@ se detuvo de forma inesperada.</translation>
    </message>
    <message>
        <source>%@ exited with an error.</source>
        <translation>%@ terminó con un error.</translation>
    </message>
    <message>
        <source>The assistant stopped with an error.</source>
        <translation>El asistente se detuvo con un error.</translation>
    </message>
    <message>
        <source>Zelk can't read the AI permissions in %@, so it left the file as it is. Fix or remove the file.</source>
        <translation>Zelk no puede leer los permisos de la IA en %@, así que dejó el archivo como está. Corrígelo o elimínalo.</translation>
    </message>
    <message>
        <source>No picture of the screen could be taken, so sharing is off.</source>
        <translation>No se pudo tomar una imagen de la pantalla, así que se dejó de compartir.</translation>
    </message>
    <message>
        <source>This email&apos;s folder changed on the server and was synced again. Open the email once more.</source>
        <translation>La carpeta de este correo cambió en el servidor y se volvió a sincronizar. Abre el correo otra vez.</translation>
    </message>
    <message>
        <source>This change isn&apos;t waiting anymore: it was already approved or rejected.</source>
        <translation>Este cambio ya no está esperando: ya se aprobó o se rechazó.</translation>
    </message>
    <message>
        <source>Opening…</source>
        <translation>Abriendo…</translation>
    </message>
    <message>
        <source>Draft saved</source>
        <translation>Borrador guardado</translation>
    </message>
    <message>
        <source>That email isn&apos;t in Zelk&apos;s mail</source>
        <translation>Ese correo no está en el correo de Zelk</translation>
    </message>
    <message>
        <source>The mail server kept refusing to mark "%1" as read, so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>El servidor de correo se negó una y otra vez a marcar "%1" como leído, así que Zelk dejó de pedirlo. En el servidor queda como estaba. El servidor dijo: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to mark "%1" as unread, so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>El servidor de correo se negó una y otra vez a marcar "%1" como no leído, así que Zelk dejó de pedirlo. En el servidor queda como estaba. El servidor dijo: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to flag "%1", so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>El servidor de correo se negó una y otra vez a marcar con bandera "%1", así que Zelk dejó de pedirlo. En el servidor queda como estaba. El servidor dijo: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to unflag "%1", so Zelk stopped asking. On the server it stays as it was. The server said: %2</source>
        <translation>El servidor de correo se negó una y otra vez a quitar la bandera de "%1", así que Zelk dejó de pedirlo. En el servidor queda como estaba. El servidor dijo: %2</translation>
    </message>
    <message>
        <source>The mail server kept refusing to move "%1", so Zelk stopped asking. On the server it stays where it was. The server said: %2</source>
        <translation>El servidor de correo se negó una y otra vez a mover "%1", así que Zelk dejó de pedirlo. En el servidor queda donde estaba. El servidor dijo: %2</translation>
    </message>
    <message>
        <source>PDF, text and Markdown files</source>
        <translation>Archivos PDF, de texto y Markdown</translation>
    </message>
    <message>
        <source>The meeting panel can&apos;t be kept out of the pictures of this desktop&apos;s screen, so sharing is off.</source>
        <translation>No se puede mantener el panel de la reunión fuera de las imágenes de la pantalla de este escritorio, así que se dejó de compartir.</translation>
    </message>
    <message>
        <source>The desktop didn&apos;t answer the request for a picture of the screen, so sharing is off.</source>
        <translation>El escritorio no respondió a la petición de una imagen de la pantalla, así que se dejó de compartir.</translation>
    </message>
    <message>
        <source>There is no repository at this address. Check the address and that the repository exists.</source>
        <translation>No hay ningún repositorio en esta dirección. Revisa la dirección y que el repositorio exista.</translation>
    </message>
    <message>
        <source>The server in this address could not be found. Check the address.</source>
        <translation>No se encontró el servidor de esta dirección. Revisa la dirección.</translation>
    </message>
    <message>
        <source>The server refused the login. Zelk uses the Git login already on this computer: check that it may reach this repository.</source>
        <translation>El servidor rechazó el inicio de sesión. Zelk usa el inicio de sesión de Git que ya está en este ordenador: comprueba que tenga acceso a este repositorio.</translation>
    </message>
    <message>
        <source>The server could not be reached. Check the connection to the internet, then try again.</source>
        <translation>No se pudo llegar al servidor. Revisa la conexión a internet y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>ChatGPT or Claude export (*.zip *.json)</source>
        <translation>Exportación de ChatGPT o Claude (*.zip *.json)</translation>
    </message>
    <message>
        <source>No file manager answered</source>
        <translation>Ningún gestor de archivos respondió</translation>
    </message>
    <message>
        <source>Nothing on this computer shows folders, so the vault can&apos;t be shown. It is in %@.</source>
        <translation>Nada en este equipo muestra carpetas, así que no se puede mostrar la bóveda. Está en %@.</translation>
    </message>
    <message>
        <source>No system tray here: New Note, Ctrl+N</source>
        <translation>Sin bandeja del sistema aquí: Nueva nota, Ctrl+N</translation>
    </message>
    <message>
        <source>This note is too long to style as you write: it shows as plain text.</source>
        <translation>Esta nota es demasiado larga para darle formato mientras escribes: se muestra como texto simple.</translation>
    </message>
</context>
</TS>
