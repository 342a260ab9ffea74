<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<!-- English wording where a key names another system's parts: only those keys are listed. -->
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
</context>
</TS>
