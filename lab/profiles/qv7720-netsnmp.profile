# A PC-based QV-7720 controller behind net-snmp's agent on Linux: recognised by the agent's
# sysObjectID and the controller model object; its name object has no ".1".
agent = snmpd
sysObjectID = 1.3.6.1.4.1.8072.3.2.10
sysDescr = Linux qv7720 6.1.0 x86_64
sysName = QV7720-{i}
sysLocation = Lab rack {i}
printerName = QV-7720 printer {i}
hrDeviceDescr = QV-7720 print server
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlNameN = QV7720-{i}
ctlModel = QV-7720
ctlLocation = Floor 2, bay {i}
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
