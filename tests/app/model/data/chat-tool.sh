#!/bin/bash
# A scripted claude or codex for the chat (installed under both names). Its scenario folder is
# $ZELK_CHAT:
#   status    exit code of the sign-in check of this tool: "status-claude", "status-codex"
#             (default 0: signed in)
#   first     stream lines written at once
#   hold      when present, wait (bounded) for "release" before going on; until terminated
#             when it holds "forever"
#   calls     JSON-RPC lines sent to the zelk-mcp named in --mcp-config; its replies land in
#             "replies", and the titles of the notes found are streamed as the answer's text
#   stream    stream lines written last
# Every run appends "<command> <arguments>" as one line to "runs", its prompt to "prompts", and
# writes its process id to "pid" and "started" when it has written "first".
set -u
dir=${ZELK_CHAT:?}
name=$(basename "$0")
case "${1-} ${2-}" in
"auth status" | "login status") exit "$(cat "$dir/status-$name" 2>/dev/null || echo 0)" ;;
esac
printf '%s %s\n' "$name" "$*" >> "$dir/runs"
server=
for arg in "$@"; do
    case "$arg" in
    *'"command":"'*) server=$(printf '%s' "$arg" | sed -n 's/.*"command":"\([^"]*\)".*/\1/p') ;;
    mcp_servers.zelk.command=*) server=$(printf '%s' "${arg#mcp_servers.zelk.command=}" | sed 's/^"//; s/"$//') ;;
    esac
done
prompt=$(cat)
printf '%s\n' "$prompt" >> "$dir/prompts"
echo $$ > "$dir/pid"
trap 'echo TERM > "$dir/terminated"; kill $! 2>/dev/null; exit 143' TERM
[ -f "$dir/first" ] && cat "$dir/first"
touch "$dir/started"
if [ -f "$dir/hold" ]; then
    if [ "$(cat "$dir/hold")" = forever ]; then
        sleep 600 &
        wait $!
    fi
    for _ in $(seq 1200); do
        [ -f "$dir/release" ] && break
        sleep 0.05
    done
fi
if [ -f "$dir/calls" ]; then
    "$server" < "$dir/calls" > "$dir/replies"
    titles=$(grep -o '\\"title\\" : \\"[^\\]*' "$dir/replies" | sed 's/.*\\"//' | sort -u | tr '\n' ',' | sed 's/,$//; s/,/, /g')
    printf '{"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"Quiet lately: %s."}}}\n' "$titles"
fi
[ -f "$dir/stream" ] && cat "$dir/stream"
exit 0
