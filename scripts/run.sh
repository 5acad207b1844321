#!/usr/bin/env bash
# Sets up what the program needs (its packages; builds only the program, its
# libraries and drivesim), starts the simulated drive on loopback and starts
# Clampdesk. The drive stops when the program ends.
#
#   SIM_TCP_PORT      Modbus TCP port of the simulated drive (default 5020)
#   SIM_GATEWAY_PORT  its RTU-over-TCP gateway port (default 5021)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
tcp_port=${SIM_TCP_PORT:-5020}
gateway_port=${SIM_GATEWAY_PORT:-5021}

"$root/scripts/setup.sh" --program

bin="$build_dir/bin"
work="$build_dir/run"
mkdir -p "$work"
sim_log="$work/drivesim.log"

"$bin/drivesim" --tcp "127.0.0.1:$tcp_port" --gateway "127.0.0.1:$gateway_port" --rtu pty \
    --store "$work/drive-storage.txt" --no-stdin >"$sim_log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT

for _ in $(seq 50); do
    grep -q '^ready' "$sim_log" 2>/dev/null && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "The simulated drive did not start:" >&2
        cat "$sim_log" >&2
        exit 1
    fi
    sleep 0.1
done
rtu_path=$(awk '$1 == "rtu" { print $2 }' "$sim_log")

cat <<MSG
The simulated drive is running (log: $sim_log). In Clampdesk, on the Connect tab,
choose the mode and fill in the settings page, then press "Connect":
  Modbus TCP        IP 127.0.0.1, port $tcp_port, device id 1
  Pass Through TCP  IP 127.0.0.1, port $gateway_port, device id 1
  Modbus RTU        type $rtu_path into the port box, any baud rate, device id 1
MSG

# The program keeps Settings.ini, its database and boot.gif in its working folder.
if [ -f "$bin/boot.gif" ] && [ ! -f "$work/boot.gif" ]; then
    cp "$bin/boot.gif" "$work/"
fi
cd "$work"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: running the program under Xvfb (invisible)." >&2
    exec_prefix=(xvfb-run -a)
else
    exec_prefix=()
fi
"${exec_prefix[@]}" "$bin/Clampdesk"
