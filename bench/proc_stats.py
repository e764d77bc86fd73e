"""What the bench scripts read of a running process in /proc: its CPU time to the nanosecond."""
import os


def cpu_seconds(pid):
    """CPU time of a running process and all its threads so far, to the nanosecond (schedstat;
    the clock ticks of /proc/PID/stat round each idle door's few milliseconds away); 0 for what
    has gone."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except OSError:
        pass
    return total / 1e9
