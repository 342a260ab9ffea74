#!/bin/bash
# Stand-in for the claude and codex command lines. It records what it was given into the
# scenario folder $ZELK_STANDIN, then plays that folder's scenario:
#   status      exit code of a status probe ("hang": never answers)
#   stdout      the stream to replay, cut into chunks at the byte offsets listed in "cuts"
#   stderr      bytes written to the error output before the stream
#   hang        after the stream, wait until terminated (noted in "terminated")
#   exit        exit code, or KILL to die by a signal
set -u
dir=${ZELK_STANDIN:?}
case "${1-} ${2-}" in
"auth status" | "login status")
    printf '%s\n' "$$ $0 $*" >> "$dir/probes"
    answer=$(cat "$dir/status" 2>/dev/null || echo 1)
    [ "$answer" = hang ] && exec sleep 600
    exit "$answer" ;;
esac
if [ -f "$dir/hang" ]; then
    trap 'echo TERM > "$dir/terminated"; kill $! 2>/dev/null; exit 143' TERM
fi
printf '%s\0' "$@" > "$dir/argv"
printf '%s' "$(basename "$0")" > "$dir/command"
pwd > "$dir/cwd"
printf '%s' "${ANTHROPIC_API_KEY-unset} ${OPENAI_API_KEY-unset}" > "$dir/api-keys"
cat > "$dir/stdin"
[ -f "$dir/stderr" ] && cat "$dir/stderr" >&2
if [ -f "$dir/stdout" ]; then
    start=0
    for cut in $(cat "$dir/cuts" 2>/dev/null) $(stat -c %s "$dir/stdout"); do
        tail -c +$((start + 1)) "$dir/stdout" | head -c $((cut - start))
        start=$cut
        sleep 0.02
    done
fi
if [ -f "$dir/hang" ]; then
    sleep 600 &
    wait $!
fi
code=$(cat "$dir/exit" 2>/dev/null || echo 0)
[ "$code" = KILL ] && kill -KILL $$
exit "$code"
