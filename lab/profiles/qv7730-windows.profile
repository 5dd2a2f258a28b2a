# A PC-based QV-7730 controller behind a Windows SNMP agent: recognised by the agent's
# sysObjectID and the controller model object; its name object has no ".1".
agent = snmpd
sysObjectID = 1.3.6.1.4.1.311.1.1.3.1.2
sysDescr = Hardware: Intel64 - Software: Windows Version 10.0
sysName = QV7730-{i}
sysLocation = Lab rack {i}
printerName = QV-7730 printer {i}
hrDeviceDescr = QV-7730 print server
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlNameN = QV7730-{i}
ctlModel = QV-7730
ctlLocation = Floor 2, bay {i}
ctlPort = 9100
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
