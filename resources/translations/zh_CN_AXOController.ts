<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AXOControlWindow</name>
    <message>
        <source>No settings have been read from the drive yet.</source>
        <translation>尚未从驱动器读取任何设置。</translation>
    </message>
    <message>
        <source>Back up</source>
        <translation>备份</translation>
    </message>
    <message>
        <source>Back up the drive&apos;s configuration before the update?</source>
        <translation>升级前备份驱动器配置吗？</translation>
    </message>
    <message>
        <source>The same file as Export goes to %1. After the update it can be compared with the drive and restored.</source>
        <translation>与“导出”相同的文件将保存到 %1。升级后可与驱动器比较并恢复。</translation>
    </message>
    <message>
        <source>The backup was not written.</source>
        <translation>备份未写入。</translation>
    </message>
    <message>
        <source>Backup before the update: %1</source>
        <translation>升级前的备份：%1</translation>
    </message>
    <message>
        <source>Restore</source>
        <comment>the configuration backed up before an update</comment>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Compare the drive with the backup taken before the update?</source>
        <translation>将驱动器与升级前的备份进行比较吗？</translation>
    </message>
    <message>
        <source>Backup: %1
The differences are shown before anything is written; new firmware may add or drop parameters.</source>
        <translation>备份：%1
写入前会先显示差异；新固件可能增加或删除参数。</translation>
    </message>
    <message>
        <source>The drive does not answer.</source>
        <translation>驱动器无应答。</translation>
    </message>
    <message>
        <source>Connect to it again, then Import the backup: %1</source>
        <translation>请重新连接驱动器，然后导入备份：%1</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>r/200/s</source>
        <translation>圈/200/秒</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>保存图像</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>PNG 图像 (*.png)</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>保存 CSV</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <source>Save Image…</source>
        <translation>保存图像…</translation>
    </message>
    <message>
        <source>Save CSV…</source>
        <translation>保存 CSV…</translation>
    </message>
    <message>
        <source>History…</source>
        <translation>历史记录…</translation>
    </message>
    <message>
        <source>Traffic…</source>
        <translation>通信记录…</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>快速</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>停止录制</translation>
    </message>
    <message>
        <source>Record to File</source>
        <translation>录制到文件</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>The recording could not start.</source>
        <translation>无法开始录制。</translation>
    </message>
    <message>
        <source>Recording stopped: %1</source>
        <translation>录制已停止：%1</translation>
    </message>
    <message>
        <source>Link lost, waiting for the drive · %1</source>
        <translation>连接已断开，等待驱动器 · %1</translation>
    </message>
    <message>
        <source>status reading stopped · %1</source>
        <translation>状态读取已停止 · %1</translation>
    </message>
    <message>
        <source>Starting · %1</source>
        <translation>正在开始 · %1</translation>
    </message>
    <message>
        <source>%1 samples/s · %2</source>
        <translation>%1 次采样/秒 · %2</translation>
    </message>
    <message>
        <source>the drive refused the read of its position, speed and current (exception %1)</source>
        <translation>驱动器拒绝读取位置、速度和电流（异常 %1）</translation>
    </message>
    <message>
        <source>At least %1 row(s) written before are kept in %2.</source>
        <translation>之前写入的至少 %1 行数据保留在 %2 中。</translation>
    </message>
    <message>
        <location filename="../forms/axocontrolwindow.ui" line="+73"/>
        <location line="+1278"/>
        <source>Base</source>
        <translation>基础</translation>
    </message>
    <message>
        <location line="-1272"/>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+309"/>
        <location filename="../../app/window/windowconnection.cpp" line="+311"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+44"/>
        <location filename="../../app/window/windowtwin.cpp" line="+48"/>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <location line="-302"/>
        <source>Enabled</source>
        <translation>已使能</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+3564"/>
        <location filename="../../app/window/windowconnection.cpp" line="+1"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+2"/>
        <location filename="../../app/window/windowmotion.cpp" line="+44"/>
        <location line="+29"/>
        <source>Enable</source>
        <translation>使能</translation>
    </message>
    <message>
        <location line="-3550"/>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Force Reached</source>
        <translation>力到达</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Position Reached</source>
        <translation>位置到达</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Speed Reached</source>
        <translation>速度到达</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Power Off Storage</source>
        <translation>掉电保存</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Saved Connections</source>
        <translation>已保存的连接</translation>
    </message>
    <message>
        <source>Choose a saved connection, or type a name and press Save</source>
        <translation>选择已保存的连接，或输入名称后按“保存”</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Find drives…</source>
        <translation>查找驱动器…</translation>
    </message>
    <message>
        <source>Disconnect first to connect to the drive at unit %1.</source>
        <translation>请先断开连接，再连接站号 %1 的驱动器。</translation>
    </message>
    <message>
        <source>Type a name for the connection, then press Save.</source>
        <translation>请输入连接名称，然后按“保存”。</translation>
    </message>
    <message>
        <source>The connection &quot;%1&quot; was not saved: a name cannot hold / or \, and Settings.ini must be writable.</source>
        <translation>连接“%1”未保存：名称不能包含 / 或 \，且 Settings.ini 必须可写。</translation>
    </message>
    <message>
        <source>Connection &quot;%1&quot; saved.</source>
        <translation>连接“%1”已保存。</translation>
    </message>
    <message>
        <source>Connection &quot;%1&quot; deleted.</source>
        <translation>连接“%1”已删除。</translation>
    </message>
    <message>
        <source>Disconnect first to use the connection &quot;%1&quot;.</source>
        <translation>请先断开连接，再使用连接“%1”。</translation>
    </message>
    <message>
        <source>Connection &quot;%1&quot; chosen.</source>
        <translation>已选择连接“%1”。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Device Monitor</source>
        <translation>设备监控</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Over Temperature</source>
        <translation>过温</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Locked</source>
        <translation>堵转</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Over Speed</source>
        <translation>超速</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Init Failure</source>
        <translation>初始化失败</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Over Limit</source>
        <translation>超限</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Falling</source>
        <translation>掉落</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>Connect Mode</source>
        <translation>连接方式</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+1979"/>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <location line="-1949"/>
        <source>Connect Settings</source>
        <translation>连接设置</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Control</source>
        <translation>控制</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Motion</source>
        <translation>运动</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+34"/>
        <location line="+34"/>
        <location line="+34"/>
        <location line="+2737"/>
        <location line="+24"/>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <location line="-2856"/>
        <source>Force</source>
        <translation>力</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Acc</source>
        <translation>加速度</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Dec</source>
        <translation>减速度</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Go</source>
        <translation>执行</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Multi Position</source>
        <translation>多位置</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Multi Position Settings</source>
        <translation>多位置设置</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../../app/window/windowvaluedialog.cpp" line="+26"/>
        <source>Run Mode</source>
        <translation>运行模式</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+1102"/>
        <location filename="../../app/window/windowvaluedialog.cpp" line="+10"/>
        <source>Movement Mode</source>
        <translation>运动模式</translation>
    </message>
    <message>
        <location line="-1091"/>
        <location filename="../../app/window/windowvaluedialog.cpp" line="-4"/>
        <source>Resume Mode</source>
        <translation>恢复模式</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Multi Position Operation</source>
        <translation>多位置操作</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Start</source>
        <comment>MultiPosStart</comment>
        <translation>起始</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>End</source>
        <comment>MultiPosEnd</comment>
        <translation>结束</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Run Data</source>
        <translation>运行数据</translation>
    </message>
    <message>
        <location line="+39"/>
        <location filename="../../app/window/windowvaluedialog.cpp" line="+2"/>
        <source>Cycle Num</source>
        <translation>循环次数</translation>
    </message>
    <message>
        <location line="+15"/>
        <location filename="../../app/window/windowvaluedialog.cpp" line="-10"/>
        <source>Update Mode</source>
        <translation>更新模式</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Position Num</source>
        <translation>位置编号</translation>
    </message>
    <message>
        <location line="+37"/>
        <location line="+141"/>
        <location filename="../../app/window/windowconnection.cpp" line="-4"/>
        <location filename="../../app/window/windowdemo.cpp" line="+20"/>
        <location line="+7"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+1"/>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <location line="-134"/>
        <location line="+203"/>
        <location filename="../../app/window/windowcharts.cpp" line="+67"/>
        <location filename="../../app/window/windowdemo.cpp" line="-3"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+0"/>
        <location line="+1"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="-180"/>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Demo</source>
        <translation>演示</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Forward Wait</source>
        <translation>正向等待</translation>
    </message>
    <message>
        <location line="+23"/>
        <location line="+30"/>
        <location line="+77"/>
        <location line="+1270"/>
        <location line="+24"/>
        <location line="+1078"/>
        <location line="+203"/>
        <location line="+27"/>
        <location line="+144"/>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <location line="-2846"/>
        <source>Back Wait</source>
        <translation>反向等待</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Record Data</source>
        <translation>记录数据</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Chart</source>
        <translation>图表</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Read Cycle</source>
        <translation>读取周期</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Clear Chart</source>
        <translation>清除图表</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+3088"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="-3081"/>
        <source>Read Data</source>
        <translation>读取数据</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+354"/>
        <location line="+210"/>
        <location line="+389"/>
        <location line="+87"/>
        <location line="+81"/>
        <location line="+148"/>
        <location line="+881"/>
        <location line="+95"/>
        <location line="+102"/>
        <location line="+71"/>
        <location line="+58"/>
        <location line="+101"/>
        <location line="+144"/>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <location line="-2701"/>
        <source>Digital Twin</source>
        <translation>数字孪生</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Visualization</source>
        <translation>可视化</translation>
    </message>
    <message>
        <location line="+17"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+3"/>
        <location filename="../../app/window/windowtwin.cpp" line="+9"/>
        <location line="+3"/>
        <source>Open</source>
        <comment>Visualization Open</comment>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Boot Settings</source>
        <translation>启动设置</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Boot Animation</source>
        <translation>启动动画</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Settings</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Motor Parameters</source>
        <translation>电机参数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Position Min</source>
        <translation>最小位置</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+34"/>
        <location line="+34"/>
        <location line="+61"/>
        <location line="+34"/>
        <location line="+81"/>
        <location line="+34"/>
        <location line="+61"/>
        <location line="+34"/>
        <location line="+1558"/>
        <location line="+31"/>
        <location line="+173"/>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <location line="-2115"/>
        <location line="+34"/>
        <location line="+210"/>
        <source>/ 200 ) r</source>
        <translation>/ 200 ) 圈</translation>
    </message>
    <message>
        <location line="-237"/>
        <source>Position Max</source>
        <translation>最大位置</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Speed Max</source>
        <translation>最大速度</translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+210"/>
        <source>/ 200 ) r/s</source>
        <translation>/ 200 ) 圈/秒</translation>
    </message>
    <message>
        <location line="-203"/>
        <source>Current Max</source>
        <translation>最大电流</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+210"/>
        <source>mA</source>
        <translation>mA</translation>
    </message>
    <message>
        <location line="-203"/>
        <source>Acceleration</source>
        <translation>加速度</translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+34"/>
        <location line="+176"/>
        <location line="+34"/>
        <source>/ 200 ) r/s²</source>
        <translation>/ 200 ) 圈/秒²</translation>
    </message>
    <message>
        <location line="-237"/>
        <source>Deceleration</source>
        <translation>减速度</translation>
    </message>
    <message>
        <location line="+56"/>
        <location line="+210"/>
        <location line="+389"/>
        <location line="+87"/>
        <location line="+81"/>
        <location line="+148"/>
        <location line="+881"/>
        <location line="+95"/>
        <location line="+102"/>
        <location line="+71"/>
        <location line="+58"/>
        <location line="+101"/>
        <location line="+144"/>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <location line="-2348"/>
        <source>Zero Parameters</source>
        <translation>回零参数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zero Distance</source>
        <translation>回零距离</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Zero Speed</source>
        <translation>回零速度</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Zero Current</source>
        <translation>回零电流</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Zero Acceleration</source>
        <translation>回零加速度</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Zero Deceleration</source>
        <translation>回零减速度</translation>
    </message>
    <message>
        <location line="+89"/>
        <source>Auto Return Zero</source>
        <translation>自动回零</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Motor Direction</source>
        <translation>电机方向</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>Absolute</source>
        <translation>绝对</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Increment</source>
        <translation>增量</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Lock Rotor Mode</source>
        <translation>堵转模式</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Mode 1</source>
        <translation>模式 1</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Mode 2</source>
        <translation>模式 2</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Mode 3</source>
        <translation>模式 3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Zero Mode</source>
        <translation>回零模式</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Force</source>
        <comment>ZeroModeForce</comment>
        <translation>力</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Condition</source>
        <comment>ZeroModeCondition</comment>
        <translation>条件</translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+16"/>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>D</source>
        <translation>D</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>LPF</source>
        <translation>低通滤波</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>LPF1</source>
        <translation>低通滤波 1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>LPF2</source>
        <translation>低通滤波 2</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Ui</source>
        <translation>Ui</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Uimax</source>
        <translation>Uimax</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Uimin</source>
        <translation>Uimin</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Digital I/O</source>
        <translation>数字 I/O</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Digital IO Mode</source>
        <translation>数字 IO 模式</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Digital IO Parameters</source>
        <translation>数字 IO 参数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>DI Window Time</source>
        <translation>DI 窗口时间</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>DO Window Time</source>
        <translation>DO 窗口时间</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Digital Input</source>
        <translation>数字输入</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+351"/>
        <source>Logic</source>
        <translation>逻辑</translation>
    </message>
    <message>
        <location line="-344"/>
        <location line="+351"/>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <location line="-344"/>
        <source>Input 1</source>
        <translation>输入 1</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 2</source>
        <translation>输入 2</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 3</source>
        <translation>输入 3</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 4</source>
        <translation>输入 4</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 5</source>
        <translation>输入 5</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 6</source>
        <translation>输入 6</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 7</source>
        <translation>输入 7</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Input 8</source>
        <translation>输入 8</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Digital Output</source>
        <translation>数字输出</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Output 1</source>
        <translation>输出 1</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 2</source>
        <translation>输出 2</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 3</source>
        <translation>输出 3</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 4</source>
        <translation>输出 4</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 5</source>
        <translation>输出 5</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 6</source>
        <translation>输出 6</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 7</source>
        <translation>输出 7</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Output 8</source>
        <translation>输出 8</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Auxiliary</source>
        <translation>辅助</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Auxiliary Function</source>
        <translation>辅助功能</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Return Zero</source>
        <translation>回零</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Return</source>
        <translation>回零</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Stroke Mapping</source>
        <translation>行程映射</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Stroke Min</source>
        <translation>最小行程</translation>
    </message>
    <message>
        <location line="+24"/>
        <location line="+31"/>
        <location line="+173"/>
        <source>/ 100 ) mm</source>
        <translation>/ 100 ) mm</translation>
    </message>
    <message>
        <location line="-197"/>
        <source>Stroke Max</source>
        <translation>最大行程</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Error Precision</source>
        <translation>误差精度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Position Bias</source>
        <translation>位置偏差</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Force Bias</source>
        <translation>力偏差</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Offset Compensation</source>
        <translation>偏移补偿</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zero Offset</source>
        <translation>零点偏移</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Offset Timeout</source>
        <translation>偏移超时</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Device Parameters</source>
        <translation>设备参数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Temperature Threshold</source>
        <translation>温度阈值</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Built-in Demo</source>
        <translation>内置演示</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Auto Run</source>
        <translation>自动运行</translation>
    </message>
    <message>
        <location line="+14"/>
        <location filename="../../app/window/windowlanguage.cpp" line="-5"/>
        <location filename="../../app/window/windowmotion.cpp" line="+0"/>
        <source>Disable</source>
        <translation>失能</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Other Parameters</source>
        <translation>其他参数</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Pos Reached Delay</source>
        <translation>到位延时</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Zero Reached Timeout</source>
        <translation>回零超时</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Communication</source>
        <translation>通讯</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Modbus Config</source>
        <translation>Modbus 配置</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Slave ID</source>
        <translation>从站地址</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Baud Rate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Data Format</source>
        <translation>数据格式</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Response Cycle</source>
        <translation>响应周期</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>System Management</source>
        <translation>系统管理</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Software Restart</source>
        <translation>软件重启</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Restart</source>
        <comment>Software Restart</comment>
        <translation>重启</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Software Calibrate</source>
        <translation>软件校准</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Calibrate</source>
        <translation>校准</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+7"/>
        <source>Restore</source>
        <translation>恢复出厂</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Config Manager</source>
        <translation>配置管理</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Firmware Update</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Update</source>
        <translation>升级</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Driver Version</source>
        <translation>驱动器版本</translation>
    </message>
    <message>
        <location line="+16"/>
        <location filename="../../app/window/windowvaluedialog.cpp" line="+18"/>
        <source>Hardware Version</source>
        <translation>硬件版本</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Product Model</source>
        <translation>产品型号</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Change</source>
        <translation>修改</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Product ID</source>
        <translation>产品编号</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Run Count</source>
        <translation>运行次数</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>Motor Position - Product Stroke</source>
        <translation>电机位置 - 产品行程</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Position(r/200)</source>
        <translation>位置(圈/200)</translation>
    </message>
    <message>
        <location line="+40"/>
        <location filename="../../app/window/windowcharts.cpp" line="-20"/>
        <source>Stroke(mm)</source>
        <translation>行程(mm)</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Motor Speed - Product Speed</source>
        <translation>电机速度 - 产品速度</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Speed(r/200/s)</source>
        <translation>速度(圈/200/秒)</translation>
    </message>
    <message>
        <location line="+40"/>
        <location filename="../../app/window/windowcharts.cpp" line="+2"/>
        <source>Speed(%)</source>
        <translation>速度(%)</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Motor Current - Product Force</source>
        <translation>电机电流 - 产品力</translation>
    </message>
    <message>
        <location line="+27"/>
        <location filename="../../app/window/windowcharts.cpp" line="+1"/>
        <source>Current(mA)</source>
        <translation>电流(mA)</translation>
    </message>
    <message>
        <location line="+40"/>
        <location filename="../../app/window/windowcharts.cpp" line="+1"/>
        <source>Force(%)</source>
        <translation>力(%)</translation>
    </message>
    <message>
        <location filename="../../comm/parametertable.cpp" line="+28"/>
        <source>Immediate</source>
        <comment>UpdateModeImmediate</comment>
        <translation>立即</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignored</source>
        <comment>UpdateModeIgnored</comment>
        <translation>忽略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delayed</source>
        <comment>UpdateModeDelayed</comment>
        <translation>延迟</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Sequence</source>
        <comment>RunModeSequence</comment>
        <translation>顺序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cycle</source>
        <comment>RunModeCycle</comment>
        <translation>循环</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <comment>RunModeSelection</comment>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Absolute</source>
        <comment>MovementModeAbsolute</comment>
        <translation>绝对</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relative</source>
        <comment>MovementModeRelative</comment>
        <translation>相对</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Continue</source>
        <comment>ResumeModeContinue</comment>
        <translation>继续</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restart</source>
        <comment>ResumeModeRestart</comment>
        <translation>重新开始</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Force</source>
        <comment>ZeroMode</comment>
        <translation>力控</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Condition</source>
        <comment>ZeroMode</comment>
        <translation>条件</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Only RTU</source>
        <comment>DIOMode</comment>
        <translation>仅RTU</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Only DIO</source>
        <comment>DIOMode</comment>
        <translation>仅DIO</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RTU And DIO</source>
        <comment>DIOMode</comment>
        <translation>RTU和DIO</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Undefine</source>
        <comment>DIFunc</comment>
        <translation>未定义</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable</source>
        <comment>DIFunc</comment>
        <translation>使能</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <comment>DIFunc</comment>
        <translation>复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MultiPosSelec1</source>
        <comment>DIFunc</comment>
        <translation>多位置选择1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MultiPosSelec2</source>
        <comment>DIFunc</comment>
        <translation>多位置选择2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MultiPosSelec3</source>
        <comment>DIFunc</comment>
        <translation>多位置选择3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MultiPosSelec4</source>
        <comment>DIFunc</comment>
        <translation>多位置选择4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Half</source>
        <comment>DIFunc</comment>
        <translation>半行程</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MultiPosEnable</source>
        <comment>DIFunc</comment>
        <translation>多位置使能</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OriginSet</source>
        <comment>DIFunc</comment>
        <translation>原点设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OriginEnable</source>
        <comment>DIFunc</comment>
        <translation>原点使能</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Low</source>
        <comment>DILogic</comment>
        <translation>低电平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>High</source>
        <comment>DILogic</comment>
        <translation>高电平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RisingEdge</source>
        <comment>DILogic</comment>
        <translation>上升沿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DescendingEdge</source>
        <comment>DILogic</comment>
        <translation>下降沿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>AllEdge</source>
        <comment>DILogic</comment>
        <translation>双边沿</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Undefine</source>
        <comment>DOFunc</comment>
        <translation>未定义</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PosReached</source>
        <comment>DOFunc</comment>
        <translation>位置到达</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ForceReached</source>
        <comment>DOFunc</comment>
        <translation>力到达</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MotorReady</source>
        <comment>DOFunc</comment>
        <translation>电机就绪</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>AlarmFalling</source>
        <comment>DOFunc</comment>
        <translation>掉落报警</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Low</source>
        <comment>DOLogic</comment>
        <translation>低电平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>High</source>
        <comment>DOLogic</comment>
        <translation>高电平</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>None Parity, 8 Data bits, 2 Stop Bit</source>
        <translation>无校验，8 数据位，2 停止位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>None Parity, 8 Data bits, 1 Stop Bit</source>
        <translation>无校验，8 数据位，1 停止位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odd Parity, 8 Data bits, 1 Stop Bit</source>
        <translation>奇校验，8 数据位，1 停止位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Even Parity, 8 Data bits, 1 Stop Bit</source>
        <translation>偶校验，8 数据位，1 停止位</translation>
    </message>
    <message>
        <location filename="../../app/window/axocontrolwindow.cpp" line="+195"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+13"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+0"/>
        <source>Odd</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+0"/>
        <source>Even</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <location line="+44"/>
        <location filename="../../app/window/windowlanguage.cpp" line="-6"/>
        <source>Version: %1 </source>
        <translation>版本：%1 </translation>
    </message>
    <message>
        <location filename="../../app/window/windowconnection.cpp" line="-215"/>
        <source>Busy with the previous connection, please wait a moment.</source>
        <translation>正在处理上一个连接，请稍候。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Connecting to %1 ...</source>
        <translation>正在连接 %1 ...</translation>
    </message>
    <message>
        <source>The connection settings cannot be used: %1</source>
        <translation>连接设置无法使用：%1</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+31"/>
        <location line="+52"/>
        <location filename="../../app/window/windowsystem.cpp" line="+26"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="-82"/>
        <source>The device port cannot be empty</source>
        <translation>设备端口不能为空</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please choice the device port!</source>
        <translation>请选择设备端口！</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>IP address error</source>
        <translation>IP地址错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please confirm IP address correctly!</source>
        <translation>请确认IP地址正确！</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>Could not open %1: there is no such serial port.</source>
        <translation>无法打开 %1：没有这个串口。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Could not open %1: the port is in use by another program or not accessible.</source>
        <translation>无法打开 %1：该端口被其他程序占用或无法访问。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Could not connect to %1: the host is unreachable or nothing listens on that port.</source>
        <translation>无法连接 %1：主机不可达或该端口无服务监听。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Connected to %1.</source>
        <translation>已连接 %1。</translation>
    </message>
    <message>
        <location line="+10"/>
        <location filename="../../app/window/windowlanguage.cpp" line="-9"/>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The connection to the drive was lost; reconnect when it is back.</source>
        <translation>与驱动器的连接已断开；恢复后请重新连接。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The drive at %1 did not answer; check the device ID and the line settings.</source>
        <translation>%1 上的驱动器没有应答；请检查设备ID和通讯参数。</translation>
    </message>
    <message>
        <location line="-72"/>
        <source>Device ID %1 with Device Num %2 reaches unit %3, which this connection cannot address</source>
        <translation>设备地址 %1 与设备数量 %2 会访问到从站 %3，此连接无法访问该从站</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A serial line addresses units 0 to 247. Lower the Device ID or the Device Num.</source>
        <translation>串口只能访问从站 0 到 247。请减小设备地址或设备数量。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Modbus TCP and Pass Through TCP address units 0 to 247 and 255. Lower the Device ID or the Device Num.</source>
        <translation>Modbus TCP 与透传 TCP 可访问从站 0 到 247 以及 255。请减小设备地址或设备数量。</translation>
    </message>
    <message>
        <location filename="../../app/window/windowcharts.cpp" line="-5"/>
        <source>Position(%)</source>
        <translation>位置(%)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Speed(r/s)</source>
        <translation>速度(圈/秒)</translation>
    </message>
    <message>
        <location line="+24"/>
        <location filename="../../app/window/windowlanguage.cpp" line="+4"/>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <location filename="../../app/window/windowlanguage.cpp" line="+2"/>
        <location filename="../../app/window/windowtwin.cpp" line="-24"/>
        <location line="+23"/>
        <source>Close</source>
        <comment>Visualization Close</comment>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../../app/window/windowtwin.cpp" line="-13"/>
        <source>Loading...</source>
        <translation>加载中...</translation>
    </message>
    <message>
        <location filename="../../app/window/windowidentity.cpp" line="+82"/>
        <location filename="../../app/window/windowtwin.cpp" line="+18"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear the current product run count</source>
        <translation>清除当前产品的运行次数</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Are you sure to clear now?</source>
        <translation>确定现在清除吗？</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Model Update</source>
        <translation>型号更新</translation>
    </message>
    <message>
        <location filename="../../app/window/windowtwin.cpp" line="+1"/>
        <source>Restart and apply the changes</source>
        <translation>重启并应用更改</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Are you sure to restart now?</source>
        <translation>确定现在重启吗？</translation>
    </message>
    <message>
        <location filename="../../app/window/windowsystem.cpp" line="+13"/>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password Error</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please try again!</source>
        <translation>请重试！</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Administrator privileges required</source>
        <translation>需要管理员权限</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please enter the administrator password.</source>
        <translation>请输入管理员密码。</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Product software calibration</source>
        <translation>产品软件校准</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure to calibrate now?</source>
        <translation>确定现在校准吗？</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Restore factory settings</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure to restore now?</source>
        <translation>确定现在恢复吗？</translation>
    </message>
    <message>
        <location filename="../../app/window/windowvaluedialog.cpp" line="-14"/>
        <source>Select Start</source>
        <translation>选择起点</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select End</source>
        <translation>选择终点</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Run Select</source>
        <translation>运行选择</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Update DIO Mode</source>
        <translation>修改DIO模式</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Update DI%1 Func</source>
        <translation>修改DI%1功能</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update DI%1 Logic</source>
        <translation>修改DI%1逻辑</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Update DO%1 Func</source>
        <translation>修改DO%1功能</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update DO%1 Logic</source>
        <translation>修改DO%1逻辑</translation>
    </message>
    <message>
        <location filename="../../app/window/windowconfig.cpp" line="+56"/>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Can not write data to file!</source>
        <translation>无法将数据写入文件！</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Config file saved successfully!</source>
        <translation>配置文件保存成功！</translation>
    </message>
    <message>
        <source>Monitoring paused: the status and alarm lamps show nothing until &quot;Read Data&quot; is started again (Advanced tab).</source>
        <translation>监视已暂停：重新启动“读取数据”（高级页）之前，状态和报警指示灯不显示任何状态。</translation>
    </message>
    <message>
        <source>The drive is restarting; its values are read again in a moment.</source>
        <translation>驱动器正在重启，稍后将重新读取其数值。</translation>
    </message>
    <message>
        <source>The pages show the drive&apos;s values after the restart.</source>
        <translation>页面显示的是驱动器重启后的数值。</translation>
    </message>
    <message>
        <source>The drive is calibrating; its values are read again.</source>
        <translation>驱动器正在校准，正在重新读取其数值。</translation>
    </message>
    <message>
        <source>The pages show the drive&apos;s values after the calibration.</source>
        <translation>页面显示的是驱动器校准后的数值。</translation>
    </message>
    <message>
        <source>The drive is loading its factory settings; its values are read again.</source>
        <translation>驱动器正在载入出厂设置，正在重新读取其数值。</translation>
    </message>
    <message>
        <source>The pages show the drive&apos;s factory settings.</source>
        <translation>页面显示的是驱动器的出厂设置。</translation>
    </message>
    <message>
        <source>Nothing was written: &quot;%1&quot; shows no value (the drive reported a code this list does not carry). Choose one, then press Set again.</source>
        <translation>未写入任何数据：“%1”没有显示数值（驱动器报告的代码不在此列表中）。请先选择一项，再按“设置”。</translation>
    </message>
    <message>
        <source>Factory value: %1</source>
        <translation>出厂值：%1</translation>
    </message>
    <message>
        <source>The CAN connection is not supported here; choose Modbus RTU, Modbus TCP or Pass Through TCP.</source>
        <translation>此处不支持 CAN 连接；请选择 Modbus RTU、Modbus TCP 或 Pass Through TCP。</translation>
    </message>
</context>
<context>
    <name>BusScanDialog</name>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>TCP port</source>
        <translation>TCP 端口</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>站号</translation>
    </message>
    <message>
        <source>to</source>
        <translation>至</translation>
    </message>
    <message>
        <source>Timeout per probe</source>
        <translation>每次探测超时</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> 毫秒</translation>
    </message>
    <message>
        <source>Baud rates to try, one pass each</source>
        <translation>要尝试的波特率，每个扫描一遍</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>站号</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>硬件版本</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>固件版本</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Double-click a drive to connect to it.</source>
        <translation>双击驱动器即可连接。</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>Find Drives</source>
        <translation>查找驱动器</translation>
    </message>
    <message>
        <source>Choose the serial port to scan.</source>
        <translation>请选择要扫描的串口。</translation>
    </message>
    <message>
        <source>Check at least one baud rate.</source>
        <translation>请至少勾选一个波特率。</translation>
    </message>
    <message>
        <source>Enter the address to scan.</source>
        <translation>请输入要扫描的地址。</translation>
    </message>
    <message>
        <source>The first unit must not be above the last.</source>
        <translation>起始站号不能大于结束站号。</translation>
    </message>
    <message>
        <source>Asking %1 unit(s); a unit that does not answer costs %2 ms.</source>
        <translation>正在询问 %1 个站号；无应答的站号耗时 %2 毫秒。</translation>
    </message>
    <message>
        <source>state not read</source>
        <translation>状态未读取</translation>
    </message>
    <message>
        <source>enabled, no alarm</source>
        <translation>已使能，无报警</translation>
    </message>
    <message>
        <source>disabled, no alarm</source>
        <translation>未使能，无报警</translation>
    </message>
    <message>
        <source>enabled, alarm: %1</source>
        <translation>已使能，报警：%1</translation>
    </message>
    <message>
        <source>disabled, alarm: %1</source>
        <translation>未使能，报警：%1</translation>
    </message>
    <message>
        <source>garbled reply: two drives may share unit id %1 on this line</source>
        <translation>应答错乱：此线路上可能有两台驱动器共用站号 %1</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <translation>已跳过：%1</translation>
    </message>
    <message>
        <source>%1 elapsed</source>
        <translation>已用 %1</translation>
    </message>
    <message>
        <source>%1 elapsed, about %2 left</source>
        <translation>已用 %1，约剩 %2</translation>
    </message>
    <message>
        <source>Cancelled after %1 of %2 unit(s); %3 drive(s) found.</source>
        <translation>已在 %2 个站号中的第 %1 个后取消；找到 %3 台驱动器。</translation>
    </message>
    <message>
        <source>%1 drive(s) found among %2 unit(s) asked.</source>
        <translation>在询问的 %2 个站号中找到 %1 台驱动器。</translation>
    </message>
    <message>
        <source>The line could not be opened: %1</source>
        <translation>无法打开线路：%1</translation>
    </message>
</context>
<context>
    <name>AXOChart</name>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
</context>
<context>
    <name>AXOFrameModbusRTUSettings</name>
    <message>
        <location filename="../forms/axoframemodbusrtusettings.ui" line="+12"/>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Baud Rate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>2400</source>
        <translation>2400</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>4800</source>
        <translation>4800</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>19200</source>
        <translation>19200</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>38400</source>
        <translation>38400</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>57600</source>
        <translation>57600</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>115200</source>
        <translation>115200</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Data bits</source>
        <translation>数据位</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Parity</source>
        <translation>校验位</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Stop Bits</source>
        <translation>停止位</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Device ID</source>
        <translation>设备地址</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Device Num</source>
        <translation>设备数量</translation>
    </message>
</context>
<context>
    <name>AXOFrameModbusTCPSettings</name>
    <message>
        <location filename="../forms/axoframemodbustcpsettings.ui" line="+9"/>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Server IP</source>
        <translation>服务器 IP</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Device ID</source>
        <translation>设备地址</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Device Num</source>
        <translation>设备数量</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Timeout</source>
        <translation>超时</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> 毫秒</translation>
    </message>
</context>
<context>
    <name>AXOPointTeachDialog</name>
    <message>
        <location filename="../../app/multipos/axopointteachdialog.ui" line="+36"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+24"/>
        <location line="+24"/>
        <location line="+24"/>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <location line="-65"/>
        <source>Force</source>
        <translation>力</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Acc</source>
        <translation>加速度</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Dec</source>
        <translation>减速度</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AXOTableView</name>
    <message>
        <location filename="../../app/multipos/axotableview.cpp" line="+50"/>
        <source>Position(mm)</source>
        <translation>位置(mm)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Speed(%)</source>
        <translation>速度(%)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Force(%)</source>
        <translation>力(%)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Acc(%)</source>
        <translation>加速度(%)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dec(%)</source>
        <translation>减速度(%)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wait(ms)</source>
        <translation>等待(ms)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Comment</source>
        <translation>备注</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Teach</source>
        <translation>示教</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Go</source>
        <translation>执行</translation>
    </message>
    <message>
        <location line="+120"/>
        <source>Point Teach</source>
        <translation>点位示教</translation>
    </message>
</context>
<context>
    <name>AXOValueDialog</name>
    <message>
        <location filename="../forms/axovaluedialog.ui" line="+22"/>
        <source>Current Value</source>
        <translation>当前值</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>New Value</source>
        <translation>新值</translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CommunicationThread</name>
    <message>
        <location filename="../../comm/communicationthread.cpp" line="+118"/>
        <source>未设置通讯帮助对象</source>
        <translation>未设置通讯帮助对象</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>通讯帮助对象丢失或断开连接</source>
        <translation>通讯帮助对象丢失或断开连接</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>读取失败</source>
        <translation>读取失败</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>写入失败</source>
        <translation>写入失败</translation>
    </message>
</context>
<context>
    <name>ConfigCompare</name>
    <message>
        <source>%1 (%2): %3 is not one of its codes</source>
        <translation>%1 (%2)：%3 不是它的可选代码之一</translation>
    </message>
    <message>
        <source>%1 (%2): %3 is outside %4..%5</source>
        <translation>%1 (%2)：%3 超出 %4..%5</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>已更改</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>未更改</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>只读</translation>
    </message>
    <message>
        <source>not on this drive</source>
        <translation>此驱动器上没有</translation>
    </message>
    <message>
        <source>out of range</source>
        <translation>超出范围</translation>
    </message>
    <message>
        <source>not attempted</source>
        <translation>未尝试</translation>
    </message>
    <message>
        <source>written, not verified</source>
        <translation>已写入，未校验</translation>
    </message>
    <message>
        <source>write failed</source>
        <translation>写入失败</translation>
    </message>
    <message>
        <source>no answer, may have been written</source>
        <translation>无应答，可能已写入</translation>
    </message>
    <message>
        <source>written and verified</source>
        <translation>已写入并校验</translation>
    </message>
    <message>
        <source>verify differs</source>
        <translation>校验不一致</translation>
    </message>
    <message>
        <source>changed %1, unchanged %2, read-only %3, not on this drive %4, out of range %5</source>
        <translation>已更改 %1，未更改 %2，只读 %3，此驱动器上没有 %4，超出范围 %5</translation>
    </message>
    <message>
        <source>The file was made on model %1; this drive is model %2.</source>
        <translation>该文件来自型号 %1；此驱动器的型号为 %2。</translation>
    </message>
    <message>
        <source>The file was made on hardware %1; this drive has hardware %2.</source>
        <translation>该文件来自硬件版本 %1；此驱动器的硬件版本为 %2。</translation>
    </message>
</context>
<context>
    <name>ConfigFile</name>
    <message>
        <source>is not a setting of the drive</source>
        <translation>不是驱动器的参数</translation>
    </message>
    <message>
        <source>is at %1 with %2 word(s); the drive has it at %3 with %4</source>
        <translation>位于 %1，共 %2 个字；驱动器中它位于 %3，共 %4 个字</translation>
    </message>
    <message>
        <source>belongs in &apos;%1&apos;</source>
        <translation>应属于“%1”</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>文件为空</translation>
    </message>
    <message>
        <source>truncated: the text ends at byte %1 before the configuration does; nothing written</source>
        <translation>文件不完整：文本在第 %1 字节处结束，配置尚未结束；未写入任何内容</translation>
    </message>
    <message>
        <source>&apos;%1&apos; appears twice; nothing written</source>
        <translation>“%1”出现了两次；未写入任何内容</translation>
    </message>
    <message>
        <source>not a configuration file (%1)</source>
        <translation>不是配置文件（%1）</translation>
    </message>
    <message>
        <source>no object at the top</source>
        <translation>顶层不是对象</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a region</source>
        <translation>“%1”不是区域</translation>
    </message>
    <message>
        <source>&apos;%1&apos; in &apos;%2&apos; is not [address, [words]]</source>
        <translation>“%2”中的“%1”不是 [地址, [字]]</translation>
    </message>
    <message>
        <source>&apos;%1&apos; in &apos;%2&apos; %3; nothing written</source>
        <translation>“%2”中的“%1”%3；未写入任何内容</translation>
    </message>
    <message>
        <source>holds no settings</source>
        <translation>不含任何参数</translation>
    </message>
</context>
<context>
    <name>ConfigManagerDialog</name>
    <message>
        <location filename="../forms/configmanagerdialog.ui" line="+12"/>
        <source>Config Import/Export</source>
        <translation>配置导入/导出</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Device Info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Multi Pos</source>
        <translation>多位置</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Base Settings</source>
        <translation>基本设置</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Auxiliary Function</source>
        <translation>辅助功能</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Motor PID</source>
        <translation>电机PID</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>DIO Settings</source>
        <translation>DIO设置</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ConfigPreview</name>
    <message>
        <location filename="../forms/configpreview.ui" line="+9"/>
        <source>Config Preview</source>
        <translation>配置预览</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>EventHistory</name>
    <message>
        <source>Alarm raised</source>
        <translation>报警产生</translation>
    </message>
    <message>
        <source>Alarm cleared</source>
        <translation>报警解除</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>已断开</translation>
    </message>
    <message>
        <source>Link lost</source>
        <translation>连接丢失</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>已使能</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已失能</translation>
    </message>
    <message>
        <source>Store</source>
        <translation>参数保存</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Factory restore</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <translation>校准</translation>
    </message>
    <message>
        <source>Firmware update</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Write refused</source>
        <translation>写入被拒绝</translation>
    </message>
    <message>
        <source>The product database could not be read.</source>
        <translation>无法读取产品数据库。</translation>
    </message>
</context>
<context>
    <name>FirmwareImage</name>
    <message>
        <source>MD5 mismatch with %1</source>
        <translation>MD5 与 %1 不一致</translation>
    </message>
    <message>
        <source>This is %1 written by this program, not firmware.</source>
        <translation>这是本程序写出的%1，不是固件。</translation>
    </message>
    <message>
        <source>The checksum file %1 cannot be read: %2</source>
        <translation>无法读取校验文件 %1：%2</translation>
    </message>
    <message>
        <source>The checksum file %1 holds no MD5 sum.</source>
        <translation>校验文件 %1 中没有 MD5 值。</translation>
    </message>
    <message>
        <source>MD5 mismatch: the file&apos;s sum is %1, %2 says %3. The file is damaged or not the one the sum was made for.</source>
        <translation>MD5 不一致：文件的校验值为 %1，%2 中为 %3。文件已损坏，或不是该校验值对应的文件。</translation>
    </message>
    <message>
        <source>a recording</source>
        <translation>记录文件</translation>
    </message>
    <message>
        <source>a configuration file</source>
        <translation>配置文件</translation>
    </message>
    <message>
        <source>a settings file</source>
        <translation>设置文件</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>文件不存在。</translation>
    </message>
    <message>
        <source>This is a folder, not a firmware file.</source>
        <translation>这是一个文件夹，不是固件文件。</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>无法读取文件：%1</translation>
    </message>
    <message>
        <source>The file is empty: there is nothing to send.</source>
        <translation>文件为空：没有可发送的内容。</translation>
    </message>
    <message>
        <source>Too large: %1 bytes (a drive holds %2).</source>
        <translation>文件过大（%1 字节），驱动器最多容纳 %2 字节。</translation>
    </message>
</context>
<context>
    <name>Flashgate</name>
    <message>
        <source>This firmware is not sent</source>
        <translation>此固件不会被发送</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 字节</translation>
    </message>
    <message>
        <source>%1 bytes, MD5 matches %2</source>
        <translation>%1 字节，MD5 与 %2 一致</translation>
    </message>
    <message>
        <source>Boot mode</source>
        <translation>引导模式</translation>
    </message>
    <message>
        <source>The drive is in boot mode</source>
        <translation>驱动器处于引导模式</translation>
    </message>
    <message>
        <source>The boot loader on %1 answers: the drive waits for firmware, perhaps after an update that did not complete.</source>
        <translation>%1 上的引导程序有应答：驱动器正在等待固件，可能是上次升级未完成。</translation>
    </message>
    <message>
        <source>Ok sends the loaded firmware now.</source>
        <translation>点击“确定”立即发送已加载的固件。</translation>
    </message>
    <message>
        <source>Ok asks for the firmware file, then sends it.</source>
        <translation>点击“确定”选择固件文件后发送。</translation>
    </message>
    <message>
        <location filename="../../updater/flashgate.ui" line="+80"/>
        <location filename="../../updater/flashgate.cpp" line="+186"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+43"/>
        <location filename="../../updater/flashgate.cpp" line="+71"/>
        <source>Update</source>
        <translation>升级</translation>
    </message>
    <message>
        <location filename="../../updater/flashgate.cpp" line="-142"/>
        <source>Version: %1 </source>
        <translation>版本：%1 </translation>
    </message>
    <message>
        <location line="+59"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Program Updating...</source>
        <translation>程序升级中...</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remote update succeeded!</source>
        <translation>远程升级成功！</translation>
    </message>
    <message>
        <source>The serial line stopped taking data.</source>
        <translation>串口线路已停止接收数据。</translation>
    </message>
    <message>
        <source>The serial line went away.</source>
        <translation>串口线路已断开。</translation>
    </message>
    <message>
        <source>The serial port failed: %1.</source>
        <translation>串口出错：%1。</translation>
    </message>
    <message>
        <source>The update was cancelled.</source>
        <translation>升级已取消。</translation>
    </message>
    <message>
        <source>The transfer was stopped.</source>
        <translation>传输已停止。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Update not completed</source>
        <translation>升级未完成</translation>
    </message>
    <message>
        <source>%1 of %2 bytes sent.</source>
        <translation>已发送 %1 / %2 字节。</translation>
    </message>
    <message>
        <source>The drive did not get the whole firmware.</source>
        <translation>驱动器未收到完整的固件。</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>Event History</source>
        <translation>事件历史</translation>
    </message>
    <message>
        <source>All kinds</source>
        <translation>全部类型</translation>
    </message>
    <message>
        <source>The product database could not be read.</source>
        <translation>无法读取产品数据库。</translation>
    </message>
    <message>
        <source>Rows: %1 (scroll down for more)</source>
        <translation>行数：%1（向下滚动加载更多）</translation>
    </message>
    <message>
        <source>Rows: %1</source>
        <translation>行数：%1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The history could not be saved to %1.</source>
        <translation>历史记录无法保存到 %1。</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV 文件 (*.csv);;所有文件 (*)</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>站号</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>产品</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>详情</translation>
    </message>
</context>
<context>
    <name>HistoryRecorder</name>
    <message>
        <source>sent; no answer before the link was lost</source>
        <translation>已发送；连接丢失前未收到应答</translation>
    </message>
    <message>
        <source>by the operator</source>
        <translation>由操作员断开</translation>
    </message>
    <message>
        <source>%1 (bit %2), active when connected</source>
        <translation>%1（位 %2），连接时已存在</translation>
    </message>
    <message>
        <source>%1 (bit %2)</source>
        <translation>%1（位 %2）</translation>
    </message>
    <message>
        <source>sent; the drive reports its parameters stored</source>
        <translation>已发送；驱动器报告参数已保存</translation>
    </message>
    <message>
        <source>operator command</source>
        <translation>操作员命令</translation>
    </message>
    <message>
        <source>the drive stayed enabled</source>
        <translation>驱动器仍为使能</translation>
    </message>
    <message>
        <source>the drive stayed disabled</source>
        <translation>驱动器仍为失能</translation>
    </message>
    <message>
        <source>reported by the drive</source>
        <translation>由驱动器报告</translation>
    </message>
    <message>
        <source>sent to the drive</source>
        <translation>已发送到驱动器</translation>
    </message>
    <message>
        <source>sent; the drive answered the reads after it</source>
        <translation>已发送；驱动器已应答随后的读取</translation>
    </message>
    <message>
        <source>refused by the drive</source>
        <translation>被驱动器拒绝</translation>
    </message>
    <message>
        <source>firmware updater opened</source>
        <translation>固件升级窗口已打开</translation>
    </message>
    <message>
        <source>firmware updater closed</source>
        <translation>固件升级窗口已关闭</translation>
    </message>
    <message>
        <source>the program was closed</source>
        <translation>程序已关闭</translation>
    </message>
</context>
<context>
    <name>MD5Widget</name>
    <message>
        <location filename="../../updater/md5widget.ui" line="+14"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Load</source>
        <translation>加载</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location filename="../../updater/md5widget.cpp" line="+37"/>
        <source>Load File</source>
        <translation>加载文件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>AXO Driver(*.bin)</source>
        <translation>AXO 驱动(*.bin)</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>AXO MD5(*.md5)</source>
        <translation>AXO MD5(*.md5)</translation>
    </message>
</context>
<context>
    <name>ProductModelDialog</name>
    <message>
        <location filename="../forms/productmodeldialog.ui" line="+14"/>
        <source>Product Model</source>
        <translation>产品型号</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../app/startuptexts.h" line="+9"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This program requires administrator privileges</source>
        <translation>本程序需要管理员权限</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please right click to run as administrator</source>
        <translation>请右键单击，以管理员身份运行</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Program has been running</source>
        <translation>程序已经运行</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Digital Twin mode allows only one program to be started!</source>
        <translation>数字孪生模式只允许启动一个程序！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The product database cannot be used (held by another program or damaged).</source>
        <translation>产品数据库无法使用（被其他程序占用或已损坏）。</translation>
    </message>
</context>
<context>
    <name>RefusalNotice</name>
    <message>
        <source>illegal function</source>
        <translation>非法功能</translation>
    </message>
    <message>
        <source>illegal data address</source>
        <translation>非法数据地址</translation>
    </message>
    <message>
        <source>illegal data value</source>
        <translation>非法数据值</translation>
    </message>
    <message>
        <source>device failure</source>
        <translation>设备故障</translation>
    </message>
    <message>
        <source>acknowledge: the drive is still carrying out a long command</source>
        <translation>已确认：驱动器仍在执行耗时较长的命令</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>设备忙</translation>
    </message>
    <message>
        <source>negative acknowledge</source>
        <translation>否定应答</translation>
    </message>
    <message>
        <source>memory parity error</source>
        <translation>存储器奇偶校验错误</translation>
    </message>
    <message>
        <source>exception code %1</source>
        <translation>异常码 %1</translation>
    </message>
    <message>
        <source>The drive with unit id %1</source>
        <translation>单元号为 %1 的驱动器</translation>
    </message>
    <message>
        <source>The drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>%1 refused to read %2 (%3)</source>
        <translation>%1拒绝读取 %2（%3）</translation>
    </message>
    <message>
        <source>%1 refused the values at %2 (%3)</source>
        <translation>%1拒绝了 %2 处的数值（%3）</translation>
    </message>
    <message>
        <source>%1 refused the value at %2 (%3)</source>
        <translation>%1拒绝了 %2 处的数值（%3）</translation>
    </message>
</context>
<context>
    <name>SerialAccess</name>
    <message>
        <location filename="../../platform/serialaccess.cpp" line="+118"/>
        <source>No permission to open %1 (group &quot;%2&quot;): ask your administrator to give you access to it.</source>
        <translation>无权限打开 %1（用户组“%2”）：请让系统管理员为您开通它的访问权限。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>No permission to open %1 (group &quot;%2&quot;): add your user to it with &quot;sudo usermod -aG %2 $USER&quot;, then log in again.</source>
        <translation>无权限打开 %1（用户组“%2”）：请用“sudo usermod -aG %2 $USER”将您的用户加入该组，然后重新登录。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 is busy: another program has it open. ModemManager often takes serial ports: &quot;sudo systemctl stop ModemManager&quot;, then try again.</source>
        <translation>%1 正忙：另一个程序已将其打开。ModemManager 常会占用串口：请运行“sudo systemctl stop ModemManager”，然后重试。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 is busy: another program has it open. Close that program and try again.</source>
        <translation>%1 正忙：另一个程序已将其打开。请关闭该程序后重试。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is busy: %2 (process %3) holds it. Close that program and try again; for ModemManager: &quot;sudo systemctl stop ModemManager&quot;.</source>
        <translation>%1 正忙：它被 %2（进程 %3）占用。请关闭该程序后重试；若是 ModemManager：请运行“sudo systemctl stop ModemManager”。</translation>
    </message>
</context>
<context>
    <name>SerialPortError</name>
    <message>
        <source>No error</source>
        <translation>无错误</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>未找到设备</translation>
    </message>
    <message>
        <source>Permission error</source>
        <translation>权限错误</translation>
    </message>
    <message>
        <source>Device is already opened</source>
        <translation>设备已被打开</translation>
    </message>
    <message>
        <source>Parity error</source>
        <translation>奇偶校验错误</translation>
    </message>
    <message>
        <source>Framing error</source>
        <translation>帧错误</translation>
    </message>
    <message>
        <source>Break condition error</source>
        <translation>中断条件错误</translation>
    </message>
    <message>
        <source>Write error</source>
        <translation>写入错误</translation>
    </message>
    <message>
        <source>Read error</source>
        <translation>读取错误</translation>
    </message>
    <message>
        <source>Unsupported operation error</source>
        <translation>不支持的操作错误</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>ConfigCompareDialog</name>
    <message>
        <source>Compare with</source>
        <translation>比较对象</translation>
    </message>
    <message>
        <source>Changed only</source>
        <translation>仅显示已更改</translation>
    </message>
    <message>
        <source>Search group, name or key</source>
        <translation>搜索分组、名称或键</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Compare Configuration</source>
        <translation>比较配置</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>文件：%1</translation>
    </message>
    <message>
        <source>the drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>another file…</source>
        <translation>另一个文件…</translation>
    </message>
    <message>
        <source>another file: %1</source>
        <translation>另一个文件：%1</translation>
    </message>
    <message>
        <source>factory values</source>
        <translation>出厂值</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The other file cannot be compared.</source>
        <translation>无法比较另一个文件。</translation>
    </message>
    <message>
        <source>Warning: %1 Identity and communication settings are not written unless you tick them.</source>
        <translation>警告：%1 除非勾选，否则不会写入标识和通讯设置。</translation>
    </message>
    <message>
        <source>Not on this drive: %1</source>
        <translation>此驱动器上没有：%1</translation>
    </message>
    <message>
        <source>Not in the other file: %1</source>
        <translation>另一个文件中没有：%1</translation>
    </message>
    <message>
        <source>Without a factory value: %1</source>
        <translation>无出厂值：%1</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>已更改：%1</translation>
    </message>
    <message>
        <source>Unchanged: %1</source>
        <translation>未更改：%1</translation>
    </message>
    <message>
        <source>Read-only or identity (not written by default): %1</source>
        <translation>只读或标识（默认不写入）：%1</translation>
    </message>
    <message>
        <source>Out of range: %1</source>
        <translation>超出范围：%1</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>Other file</source>
        <translation>另一个文件</translation>
    </message>
    <message>
        <source>Factory</source>
        <translation>出厂值</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Nothing can be written while the file holds values the drive would refuse:</source>
        <translation>文件中含有驱动器会拒绝的值，因此不能写入任何内容：</translation>
    </message>
    <message>
        <source>Only the drive can be written to; this view is to look at.</source>
        <translation>只能写入驱动器；此视图仅供查看。</translation>
    </message>
    <message>
        <source>Before the write: %1</source>
        <translation>写入前：%1</translation>
    </message>
    <message>
        <source>Register 0x%1</source>
        <translation>寄存器 0x%1</translation>
    </message>
    <message>
        <source>Nothing is ticked to be written.</source>
        <translation>没有勾选要写入的值。</translation>
    </message>
    <message>
        <source>Values ticked to be written: %1</source>
        <translation>已勾选要写入的值：%1</translation>
    </message>
    <message>
        <source>Writing…</source>
        <translation>正在写入…</translation>
    </message>
</context>
<context>
    <name>ConfigImportPanel</name>
    <message>
        <source>Import Configuration</source>
        <translation>导入配置</translation>
    </message>
    <message>
        <source>Configuration (*.cfg *.json);;All files (*)</source>
        <translation>配置文件 (*.cfg *.json);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Import is still busy with the drive.</source>
        <translation>导入仍在与驱动器通讯。</translation>
    </message>
    <message>
        <source>The file was not imported; nothing was written.</source>
        <translation>文件未导入；没有写入任何内容。</translation>
    </message>
    <message>
        <source>Not connected to a drive.</source>
        <translation>未连接驱动器。</translation>
    </message>
    <message>
        <source>Import compares the file with what the drive holds: connect first.</source>
        <translation>导入会将文件与驱动器中的值进行比较：请先连接。</translation>
    </message>
    <message>
        <source>Unit 0 reaches every drive and none of them answers.</source>
        <translation>站号 0 发往所有驱动器，没有驱动器会应答。</translation>
    </message>
    <message>
        <source>Import compares the file with what one drive holds: connect to its own unit id.</source>
        <translation>导入会将文件与一台驱动器中的值进行比较：请使用它自己的站号连接。</translation>
    </message>
    <message>
        <source>Reading the drive&apos;s configuration: 0 of %1 blocks …</source>
        <translation>正在读取驱动器配置：%1 块中的 0 块 …</translation>
    </message>
    <message>
        <source>Reading the drive&apos;s configuration: %1 of %2 blocks …</source>
        <translation>正在读取驱动器配置：%2 块中的 %1 块 …</translation>
    </message>
    <message>
        <source>Stopped at %1: %2</source>
        <translation>在 %1 处停止：%2</translation>
    </message>
    <message>
        <source>The drive&apos;s configuration could not be read; nothing was compared.</source>
        <translation>无法读取驱动器配置；未进行比较。</translation>
    </message>
    <message>
        <source>Reading back was refused: %1</source>
        <translation>回读被拒绝：%1</translation>
    </message>
    <message>
        <source>The link to the drive was lost while its configuration was read; nothing was compared.</source>
        <translation>读取驱动器配置时与驱动器的连接断开；未进行比较。</translation>
    </message>
    <message>
        <source>The link to the drive was lost while writing.</source>
        <translation>写入时与驱动器的连接断开。</translation>
    </message>
    <message>
        <source>The link to the drive was lost while reading back.</source>
        <translation>回读时与驱动器的连接断开。</translation>
    </message>
    <message>
        <source>The drive&apos;s configuration was read.</source>
        <translation>已读取驱动器配置。</translation>
    </message>
    <message>
        <source>Writing %1 of %2 …</source>
        <translation>正在写入第 %1 个，共 %2 个 …</translation>
    </message>
    <message>
        <source>Reading back …</source>
        <translation>正在回读 …</translation>
    </message>
    <message>
        <source>All %1 values written and verified.</source>
        <translation>全部 %1 个值已写入并校验。</translation>
    </message>
    <message>
        <source>Written and verified: %1 · verify differs: %2 · written, not verified: %3 · write failed: %4 · no answer: %5 · not attempted: %6 (of %7).</source>
        <translation>已写入并校验：%1 · 校验不一致：%2 · 已写入未校验：%3 · 写入失败：%4 · 无应答：%5 · 未尝试：%6（共 %7 个）。</translation>
    </message>
</context>
<context>
    <name>TrafficDialog</name>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>站号</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能码</translation>
    </message>
    <message>
        <source>Errors only</source>
        <translation>仅显示错误</translation>
    </message>
    <message>
        <source>Save Traffic…</source>
        <translation>保存通信记录…</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Modbus Traffic</source>
        <translation>Modbus 通信记录</translation>
    </message>
    <message>
        <source>All units</source>
        <translation>全部站号</translation>
    </message>
    <message>
        <source>All functions</source>
        <translation>全部功能码</translation>
    </message>
    <message>
        <source>Frames: %1 (%2 shown)</source>
        <translation>帧数：%1（显示 %2）</translation>
    </message>
    <message>
        <source>Frames: %1</source>
        <translation>帧数：%1</translation>
    </message>
    <message>
        <source>Paused: %1 waiting</source>
        <translation>已暂停：%1 帧等待中</translation>
    </message>
    <message>
        <source>%1 dropped unseen</source>
        <translation>%1 帧未显示即被丢弃</translation>
    </message>
    <message>
        <source>The traffic could not be saved to %1: %2</source>
        <translation>无法将通信记录保存到 %1：%2</translation>
    </message>
    <message>
        <source>Saved the traffic to %1 (%2 frames).</source>
        <translation>通信记录已保存到 %1（%2 帧）。</translation>
    </message>
    <message>
        <source>pcapng files (*.pcapng)</source>
        <translation>pcapng 文件 (*.pcapng)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>文本文件 (*.txt)</translation>
    </message>
    <message>
        <source>Save Traffic</source>
        <translation>保存通信记录</translation>
    </message>
</context>
<context>
    <name>TrafficModel</name>
    <message>
        <source>Request</source>
        <translation>请求</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>应答</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间 (s)</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>站号</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能码</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>CRC</source>
        <translation>CRC</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Gap</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>字节</translation>
    </message>
    <message>
        <source>No reply within the response timeout</source>
        <translation>响应超时内无应答</translation>
    </message>
    <message>
        <source>Broadcast: no reply expected</source>
        <translation>广播：不等待应答</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>连接已断开</translation>
    </message>
    <message>
        <source>Reply rejected</source>
        <translation>应答被拒绝</translation>
    </message>
    <message>
        <source>Reply rejected: %1</source>
        <translation>应答被拒绝：%1</translation>
    </message>
    <message>
        <source>Transport</source>
        <translation>传输方式</translation>
    </message>
    <message>
        <source>Transaction id</source>
        <translation>事务标识</translation>
    </message>
    <message>
        <source>Protocol id</source>
        <translation>协议标识</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Value %1</source>
        <translation>数值 %1</translation>
    </message>
    <message>
        <source>Exception code</source>
        <translation>异常码</translation>
    </message>
    <message>
        <source>Byte count</source>
        <translation>字节数</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Read address</source>
        <translation>读地址</translation>
    </message>
    <message>
        <source>Read count</source>
        <translation>读数量</translation>
    </message>
    <message>
        <source>Write address</source>
        <translation>写地址</translation>
    </message>
    <message>
        <source>Write count</source>
        <translation>写数量</translation>
    </message>
    <message>
        <source>Other data</source>
        <translation>其他数据</translation>
    </message>
    <message>
        <source>CRC received</source>
        <translation>收到的 CRC</translation>
    </message>
    <message>
        <source>CRC computed</source>
        <translation>计算的 CRC</translation>
    </message>
    <message>
        <source>%1 (matches)</source>
        <translation>%1（一致）</translation>
    </message>
    <message>
        <source>%1 (differs)</source>
        <translation>%1（不一致）</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
</context>
</TS>
