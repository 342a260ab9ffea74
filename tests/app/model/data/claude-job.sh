#!/bin/bash
# A scripted claude for the assistant jobs. Its scenario folder is $ZELK_JOB:
#   status   exit code of the sign-in check (default 0: signed in)
#   calls    JSON-RPC lines sent to the zelk-mcp named in --mcp-config before answering
#   edit     a shell script run in the vault's place before answering
#   stream   the recorded stream lines to replay on standard output
# Every run appends its standard input (the prompt) as one line to "runs", and notes its working
# folder in "cwd" and the server it was given in "server".
set -u
dir=${ZELK_JOB:?}
case "${1-} ${2-}" in
"auth status") exit "$(cat "$dir/status" 2>/dev/null || echo 0)" ;;
esac
server=
while [ $# -gt 0 ]; do
    if [ "$1" = --mcp-config ]; then
        server=$(printf '%s' "$2" | sed -n 's/.*"command":"\([^"]*\)".*/\1/p')
    fi
    shift
done
pwd > "$dir/cwd"
printf '%s' "$server" > "$dir/server"
prompt=$(cat)
printf '%s\n' "$prompt" | tr '\n' ' ' >> "$dir/runs"
echo >> "$dir/runs"
if [ -f "$dir/calls" ]; then
    "$server" < "$dir/calls" > "$dir/replies"
fi
[ -f "$dir/edit" ] && sh "$dir/edit"
[ -f "$dir/stream" ] && cat "$dir/stream"
exit 0
