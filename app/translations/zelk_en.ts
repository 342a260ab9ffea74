<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<!-- English wording where a key names another system's parts, and the singular and plural forms of
     counted texts: only those keys are listed. -->
<context>
    <name>Catalog</name>
    <message>
        <source>Follows macOS</source>
        <translation>Follows the system</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>System tray</translation>
    </message>
    <message>
        <source>Apple speech recognition, on this Mac. Nothing leaves it.</source>
        <translation>On-device speech recognition, on this computer. Nothing leaves it.</translation>
    </message>
    <message>
        <source>Zelk needs the microphone. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>Zelk needs the microphone. Check your sound settings.</translation>
    </message>
    <message>
        <source>Zelk needs Screen &amp; System Audio Recording to hear the call. Turn it on in System Settings, then open Zelk again.</source>
        <translation>Zelk can't hear the call's sound. Check your sound settings.</translation>
    </message>
    <message>
        <source>This Mac can't transcribe that language.</source>
        <translation>This computer can't transcribe that language.</translation>
    </message>
    <message>
        <source>%1 isn't installed on this Mac.</source>
        <translation>%1 isn't installed on this computer.</translation>
    </message>
    <message>
        <source>%1 isn't signed in. Run `%2` in Terminal, then come back.</source>
        <translation>%1 isn't signed in. Run `%2` in a terminal, then come back.</translation>
    </message>
    <message>
        <source>Uses the %1 account on this Mac. What you ask and the notes it reads go to %2.</source>
        <translation>Uses the %1 account on this computer. What you ask and the notes it reads go to %2.</translation>
    </message>
    <message>
        <source>Tell the people on the call that you're transcribing. Speech is turned into text on this Mac; it only goes to your AI when you ask, turn on Suggest, or end the meeting.</source>
        <translation>Tell the people on the call that you're transcribing. Speech is turned into text on this computer; it only goes to your AI when you ask, turn on Suggest, or end the meeting.</translation>
    </message>
    <message>
        <source>Allow calendar access for Zelk in System Settings.</source>
        <translation>No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Open system settings</translation>
    </message>
    <message>
        <source>In the app's MCP settings, add a STDIO server with these values. It needs to run on this Mac.</source>
        <translation>In the app's MCP settings, add a STDIO server with these values. It needs to run on this computer.</translation>
    </message>
    <message>
        <source>See what's coming up and start listening from it. Zelk reads the Calendar app on this Mac.</source>
        <translation>See what's coming up and start listening from it. Zelk reads the calendar on this computer.</translation>
    </message>
    <message>
        <source>Calendar access is off. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings.</translation>
    </message>
    <message>
        <source>Meetings need macOS 26 or later, which transcribes on the Mac.</source>
        <translation>Meetings need on-device speech recognition, which isn't installed on this computer.</translation>
    </message>
    <message>
        <source>On this Mac, saved as a note</source>
        <translation>On this computer, saved as a note</translation>
    </message>
    <message>
        <source>The password stays in this Mac's Keychain. You can revoke it at your provider at any time.</source>
        <translation>The password stays in this computer's keyring. You can revoke it at your provider at any time.</translation>
    </message>
    <message>
        <source>Your notes will be sent to this repository, so make it a private one. Zelk uses the Git login already on this Mac.</source>
        <translation>Your notes will be sent to this repository, so make it a private one. Zelk uses the Git login already on this computer.</translation>
    </message>
    <message>
        <source>The vault moves from iCloud Drive to your Documents folder, on this Mac only. It stops reaching your iPhone and iPad.</source>
        <translation>The vault moves from the iCloud Drive folder to your Documents folder, on this computer only. Where another program kept that folder in step, the vault stops reaching other devices.</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings, then try again.</source>
        <translation>Zelk looks for iCloud Drive in Library/Mobile Documents/com~apple~CloudDocs in your home folder, and it isn't there.</translation>
    </message>
    <message>
        <source>Only one can be on at a time. GitHub sync turns off and this Mac's Git history goes to the Trash. The copy on GitHub stays.</source>
        <translation>Only one can be on at a time. GitHub sync turns off and this computer's Git history goes to the Trash. The copy on GitHub stays.</translation>
    </message>
    <message>
        <source>Only you see this. Ask anything, or let %1 suggest things as the meeting goes.</source>
        <translation>Only you see this, unless you share this screen in the call. Ask anything, or let %1 suggest things as the meeting goes.</translation>
    </message>
    <message>
        <source>Zelk talks straight to your provider from this Mac. Your mail never passes through a server of ours.</source>
        <translation>Zelk talks straight to your provider from this computer. Your mail never passes through a server of ours.</translation>
    </message>
    <message>
        <source>Its mail and password leave this Mac. Nothing changes at your provider.</source>
        <translation>Its mail and password leave this computer. Nothing changes at your provider.</translation>
    </message>
    <message>
        <source>Chat uses the accounts already signed in on this Mac. What you ask and the notes it reads go to that provider.</source>
        <translation>Chat uses the accounts already signed in on this computer. What you ask and the notes it reads go to that provider.</translation>
    </message>
    <message>
        <source>Only on this Mac</source>
        <translation>Only on this computer</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings first.</source>
        <translation>There's no iCloud Drive folder on this computer.</translation>
    </message>
    <message>
        <source>History in a private repository, using this Mac's Git login.</source>
        <translation>History in a private repository, using this computer's Git login.</translation>
    </message>
    <message>
        <source>Install Claude Desktop or Claude Code, then connect again.</source>
        <translation>Install Claude Code, then connect again.</translation>
    </message>
    <message numerus="yes">
        <source>%n notes changed</source>
        <translation>
            <numerusform>%n note changed</numerusform>
            <numerusform>%n notes changed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n results</source>
        <translation>
            <numerusform>%n result</numerusform>
            <numerusform>%n results</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n subjects</source>
        <translation>
            <numerusform>%n subject</numerusform>
            <numerusform>%n subjects</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n connections</source>
        <translation>
            <numerusform>%n connection</numerusform>
            <numerusform>%n connections</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@, %n notes</source>
        <translation>
            <numerusform>%@, %n note</numerusform>
            <numerusform>%@, %n notes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n notes</source>
        <translation>
            <numerusform>%n note</numerusform>
            <numerusform>%n notes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n notes are waiting</source>
        <translation>
            <numerusform>%n note is waiting</numerusform>
            <numerusform>%n notes are waiting</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n projects have gone quiet</source>
        <translation>
            <numerusform>%n project has gone quiet</numerusform>
            <numerusform>%n projects have gone quiet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Quiet for %n days</source>
        <translation>
            <numerusform>Quiet for %n day</numerusform>
            <numerusform>Quiet for %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n open tasks</source>
        <translation>
            <numerusform>%n open task</numerusform>
            <numerusform>%n open tasks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n waiting on you</source>
        <translation>
            <numerusform>%n waiting on you</numerusform>
            <numerusform>%n waiting on you</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n suggestions</source>
        <translation>
            <numerusform>%n suggestion</numerusform>
            <numerusform>%n suggestions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tasks to do</source>
        <translation>
            <numerusform>%n task to do</numerusform>
            <numerusform>%n tasks to do</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n overdue</source>
        <translation>
            <numerusform>%n overdue</numerusform>
            <numerusform>%n overdue</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n meetings</source>
        <translation>
            <numerusform>%n meeting</numerusform>
            <numerusform>%n meetings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n days late</source>
        <translation>
            <numerusform>%n day late</numerusform>
            <numerusform>%n days late</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n people</source>
        <translation>
            <numerusform>%n person</numerusform>
            <numerusform>%n people</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>AGENTS.md, %n rules</source>
        <translation>
            <numerusform>AGENTS.md, %n rule</numerusform>
            <numerusform>AGENTS.md, %n rules</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n results, %@</source>
        <translation>
            <numerusform>%n result, %@</numerusform>
            <numerusform>%n results, %@</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Filter %n notes</source>
        <translation>
            <numerusform>Filter %n note</numerusform>
            <numerusform>Filter %n notes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Filter %n tags</source>
        <translation>
            <numerusform>Filter %n tag</numerusform>
            <numerusform>Filter %n tags</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n tags</source>
        <translation>
            <numerusform>%n tag</numerusform>
            <numerusform>%n tags</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n word</numerusform>
            <numerusform>%n words</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n emails in Inbox</source>
        <translation>
            <numerusform>%n email in Inbox</numerusform>
            <numerusform>%n emails in Inbox</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Added %n sources</source>
        <translation>
            <numerusform>Added %n source</numerusform>
            <numerusform>Added %n sources</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n changes to sync</source>
        <translation>
            <numerusform>%n change to sync</numerusform>
            <numerusform>%n changes to sync</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n notes proposed</source>
        <translation>
            <numerusform>%n note proposed</numerusform>
            <numerusform>%n notes proposed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n projects</source>
        <translation>
            <numerusform>%n project</numerusform>
            <numerusform>%n projects</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n areas</source>
        <translation>
            <numerusform>%n area</numerusform>
            <numerusform>%n areas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n resources</source>
        <translation>
            <numerusform>%n resource</numerusform>
            <numerusform>%n resources</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@, quiet for %n days</source>
        <translation>
            <numerusform>%@, quiet for %n day</numerusform>
            <numerusform>%@, quiet for %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@, touched %n days ago</source>
        <translation>
            <numerusform>%@, touched %n day ago</numerusform>
            <numerusform>%@, touched %n days ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n notes to sort</source>
        <translation>
            <numerusform>%n note to sort</numerusform>
            <numerusform>%n notes to sort</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Show %n skipped</source>
        <translation>
            <numerusform>Show %n skipped</numerusform>
            <numerusform>Show %n skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n things to check in your notes</source>
        <translation>
            <numerusform>%n thing to check in your notes</numerusform>
            <numerusform>%n things to check in your notes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n existing notes</source>
        <translation>
            <numerusform>%n existing note</numerusform>
            <numerusform>%n existing notes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>git did not finish within %n seconds and was stopped.</source>
        <translation>
            <numerusform>git did not finish within %n second and was stopped.</numerusform>
            <numerusform>git did not finish within %n seconds and was stopped.</numerusform>
        </translation>
    </message>
    <message>
        <source>iCloud Drive is off</source>
        <translation>No iCloud Drive on this computer</translation>
    </message>
    <message>
        <source>Draft saved</source>
        <translation>Draft saved</translation>
    </message>
    <message>
        <source>That email isn&apos;t in Zelk&apos;s mail</source>
        <translation>That email isn&apos;t in Zelk&apos;s mail</translation>
    </message>
    <message>
        <source>Keep the vault in iCloud Drive to reach it on your iPhone and iPad.</source>
        <translation>Keep the vault in the iCloud Drive folder. It reaches other devices only where another program keeps that folder in step.</translation>
    </message>
    <message>
        <source>This vault is in iCloud Drive, so it reaches your iPhone and iPad.</source>
        <translation>This vault is in the iCloud Drive folder. It reaches other devices only where another program keeps that folder in step.</translation>
    </message>
    <message>
        <source>The vault moves to iCloud Drive and reaches your iPhone and iPad.</source>
        <translation>The vault moves to the iCloud Drive folder, which another program must keep in step.</translation>
    </message>
    <message>
        <source>Turn on iCloud</source>
        <translation>Use the iCloud Drive folder</translation>
    </message>
    <message>
        <source>Synced with iCloud</source>
        <translation>In the iCloud Drive folder</translation>
    </message>
</context>
</TS>
